#pragma once
// Clearing the processor's AVX upper register state before a hot loop.
//
// Some library code the program calls returns with the upper halves of the
// AVX registers still in use (seen in Qt's QSqlDatabase::database(), which
// every query of the store goes through: Store::database() clears the state
// after it, so that no caller needs to). Until they are cleared, every
// legacy SSE instruction - all scalar double arithmetic, the maths library's
// calls and many of the small copies the compiler emits - runs much slower
// on some processors (seventeen times slower measured on a virtual Xeon:
// 0.66 s instead of 0.04 s for the association measures of a novel).
// clearUpperVectorState() clears them (vzeroupper) when the processor and the
// system support AVX, and does nothing otherwise. It changes no value in any
// register a program uses, so results are bit for bit the same. Cheap (a few
// cycles); it acts on the calling thread's registers only.

namespace quillon {

void clearUpperVectorState();

}  // namespace quillon
