#pragma once
// A small dictionary for tests of the real library: the types nouns (code 1),
// verbs (7), first names (3) and conjunctions (17), endings for мама/рама,
// мыть, иван, и, дом and мыло, and the stems the test gives.
//
// The library keeps one dictionary per process: a test that starts it owns it
// until the next start. Call from the test's thread.

#include <QString>

#include "core/LexavarApi.h"

namespace quillon::testing {

// The fixture's stems: дом, и, иван, мам, мы, мыл, рам.
inline constexpr char kFixtureStems[] =
    "дом 4 яя\nи 3 яя\nиван 2 яя\nмам 0 яя\nмы 1 яя\nмыл 5 яя\nрам 0 яя\n";

// Writes utf8 to path in Windows-1251; false when the file cannot be written.
bool writeCp1251(const QString& path, const char* utf8);

// Writes types.chn, end.mdl and main.dic (stems: its lines, UTF-8) into folder
// and starts api with them. Returns what Start returned (1: started), 0 when a
// file could not be written.
int startFixtureDictionary(const LexavarApi& api, const QString& folder,
                           const char* stems = kFixtureStems);

}  // namespace quillon::testing
