/*
 * Lexavar: segmentation and morphological analysis of Russian text.
 *
 * The plain C interface of libLexavar.so. Every string passed in or returned
 * is a NUL-terminated Windows-1251 string. Returned strings belong to the
 * library; the caller never frees them and copies them at once, because each
 * stays valid only until the next call of the same function (see each entry).
 *
 * The library keeps one process-wide state: the dictionary engine built by
 * Start, the text segmented by the last GrafAnalysFile or GrafAnalys, and the
 * variant list of the analyses since it was last emptied. Calls must come from
 * one thread at a time. Engines and sessions (the last section) give each
 * thread a state of its own over one shared dictionary.
 *
 * Calls in the wrong order or with an index out of range are safe: they return
 * an empty string, 0 or -1 (GetMainForm returns "Error", DivWord a null
 * pointer), as each entry says. No entry point lets an exception escape:
 * when one fails inside (memory exhausted, for instance) it returns its
 * error value: 0 for the counts and Start, "" for strings, a null pointer
 * for GetMorf; an analysis that fails empties the variant list.
 *
 * Only regular files are read: a directory, device, FIFO or socket given as
 * a dictionary or text file is refused at once, as a missing file is.
 */
#ifndef LEXAVAR_H
#define LEXAVAR_H

#if defined(_WIN32)
#define LEXAVAR_API __declspec(dllexport)
#elif defined(__GNUC__)
#define LEXAVAR_API __attribute__((visibility("default")))
#else
#define LEXAVAR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Width of the normal-form and stem fields of a variant, NUL included. */
#define LEXAVAR_FIELD_SIZE 200
/* Number of attribute slots of a variant: slot 1 is the part-of-speech type
 * code (0 to 99), slots 2 to 14 one digit each. */
#define LEXAVAR_SLOTS 14

/* One reading of a word, as GetMorf hands it out. */
typedef struct LexavarMorphVariant {
    const char* text;      /* the analysed word (case-folded for a dictionary reading) */
    int unitType;          /* unit type passed to the analysis (2 for an ordinary word) */
    int number;            /* running number within its analysis; 1 for a pass-through */
    int unitIndex;         /* unit index passed to the analysis */
    int entry;             /* 0-based main.dic line the reading comes from; -1 pass-through */
    char formCode[3];      /* paradigm item's two-byte code, NUL-terminated */
    char lemmaCode[3];     /* dictionary entry's two-byte lemma code, NUL-terminated */
    char normalForm[LEXAVAR_FIELD_SIZE]; /* what GetMainForm returns */
    int analysed;          /* always 1 */
    int variantCount;      /* number of variants its analysis appended; 0 pass-through */
    char stem[LEXAVAR_FIELD_SIZE]; /* the entry's stem; what DivWord returns */
    short slots[LEXAVAR_SLOTS];    /* attribute slots 1..14 at indexes 0..13 */
} LexavarMorphVariant;

/* Lifecycle ------------------------------------------------------------- */

/* Builds a new engine from the dictionary, paradigm and types files and makes
 * it current (the previous engine and its variants are released). Returns 1
 * when the dictionary and paradigm files could be read, 0 otherwise; the
 * types file does not count. The types table is process-wide and read only by
 * the first Start that finds it empty. Malformed lines keep their line number
 * and never match; main.dic need not be sorted. A file that is not a regular
 * file, or is larger than 256 MiB, counts as missing. Also builds the tables
 * that prediction (SetPrediction) needs. */
LEXAVAR_API int Start(const char* dictionaryPath, const char* paradigmPath, const char* typesPath);

/* Segmentation ---------------------------------------------------------- */

/* Segments the whole file; returns its number of units. A file that cannot be
 * read, is not a regular file or is larger than 2 GiB - 16 bytes segments as
 * an empty text (0). The space added behind the text ends its
 * last token, so the last word stays whole; the final unit (that space, with
 * the text's last blank when the text ends in one) is not counted in the last
 * span. */
LEXAVAR_API int GrafAnalysFile(const char* path);
/* Segments the given text; returns its number of units. */
LEXAVAR_API int GrafAnalys(const char* text);
/* Number of sentence spans of the current text (0 before any segmenting). */
LEXAVAR_API int GetColSents(void);
/* Unit count of span s; its first unit index is written through first (when
 * first is not null). Out of range: returns 0 and writes 0. */
LEXAVAR_API int GetSent(int s, int* first);
/* Text of span s, valid until the next GetSentText. Out of range: "". */
LEXAVAR_API const char* GetSentText(int s);
/* Characters of unit u, valid until the next GetWord. Out of range: "". */
LEXAVAR_API const char* GetWord(int u);
/* 1 when unit u starts with a capital Cyrillic letter, else 0. */
LEXAVAR_API int GetBig(int u);

/* Analysis -------------------------------------------------------------- */

/* Analyses unit u. Flag 1 empties the variant list first; flag 2 passes the
 * unit's own type (punctuation then yields one pass-through variant). Returns
 * the size of the variant list. */
LEXAVAR_API int NormolWordByNom(int u, int flags);
/* Empties the variant list and analyses word; returns the list's size, 0 when
 * no engine exists. */
LEXAVAR_API int NormolWord(const char* word);
/* Like NormolWord, then returns the stem of the first variant (valid until
 * the next GetMainForm or DivWord); "" when the word has no variant, a null
 * pointer when no engine exists. Words longer than LEXAVAR_FIELD_SIZE - 1
 * bytes get no variant; neither does a reading whose normal form would not
 * fit the field. */
LEXAVAR_API const char* DivWord(const char* word);
/* Number of variants; refreshes the copy that GetMorf reads. */
LEXAVAR_API int GetVecLen(void);
/* Variant v of the copy made by the last GetVecLen or GetMorf, valid until
 * the next of either; a null pointer when v is out of range. */
LEXAVAR_API const LexavarMorphVariant* GetMorf(int v);

/* Variant readers ------------------------------------------------------- */

/* Normal form of variant v, valid until the next GetMainForm or DivWord;
 * "Error" when v is out of range. */
LEXAVAR_API const char* GetMainForm(int v);
/* main.dic line of variant v; -1 for a pass-through and out of range. */
LEXAVAR_API int GetID(int v);
/* Attribute slots of variant v; 0 when v is out of range. */
LEXAVAR_API int GetType(int v);
LEXAVAR_API int GetRod(int v);
LEXAVAR_API int GetChislo(int v);
LEXAVAR_API int GetPadezh(int v);
LEXAVAR_API int GetOdush(int v);
LEXAVAR_API int GetPril(int v);
LEXAVAR_API int GetVrem(int v);
LEXAVAR_API int GetGlag(int v);
LEXAVAR_API int GetLico(int v);
LEXAVAR_API int GetDeist(int v);
LEXAVAR_API int GetVid(int v);
LEXAVAR_API int GetPereh(int v);
LEXAVAR_API int GetProch(int v);
LEXAVAR_API int GetProch2(int v);
/* Slot number slot (1 to 14) of variant v; any other slot number is returned
 * unchanged. */
LEXAVAR_API int GetByNom(int v, int slot);

/* Prediction of unknown words ------------------------------------------ */

/* Switches prediction on (on != 0) or off (0) for the whole process, for the
 * current engine and every later one, and returns the previous setting (0 or
 * 1). Off by default; while off, every other entry point behaves as if
 * prediction did not exist.
 *
 * With prediction on, a word of Cyrillic letters (inner hyphens allowed)
 * that has no dictionary variant gets predicted variants, by the first of
 * these rules that yields any: known productive prefixes (не-, пере-, анти-,
 * сверх-, полу-, псевдо-, ..., up to three) before a dictionary word of three
 * letters or more; a hyphenated word whose parts are dictionary or
 * predictable words (a particle after the hyphen stays behind the normal
 * form of the word before it, «по-» with an adjective's dative is an adverb,
 * parts that inflect alike both take their normal form);
 * the word's longest known ending (up to five letters) among the common
 * nouns, adjectives, verbs and adverbs of the dictionary, and for a word
 * with a capital first letter also among first names, surnames,
 * patronymics and place names. Predicted variants have the layout of
 * dictionary variants: form code, lemma code and attributes of the
 * dictionary group they were modelled on, and GetID of one of its entries;
 * DivWord and GetMorf give their stem, the word without its ending. */
LEXAVAR_API int SetPrediction(int on);
/* 1 when variant v was predicted, 0 when it came from the dictionary (or is
 * a pass-through), -1 when v is out of range. */
LEXAVAR_API int IsPredicted(int v);

/* Context disambiguation ----------------------------------------------- */

/* Switches context disambiguation on (on != 0) or off (0) for the whole
 * process and returns the previous setting (0 or 1). Off by default; while
 * off, every other entry point behaves as if disambiguation did not exist.
 *
 * Disambiguation needs the context model, the file disamb.bin beside the
 * dictionary file given to Start. Start reads it; when it is missing or
 * damaged, Start writes one line beginning "Lexavar:" to the standard error
 * stream, still returns what it returns without a model, and
 * disambiguation stays in effect off whatever SetDisambiguation was given
 * (GetContextModel tells whether a model is loaded).
 *
 * With it on and a model loaded, the first NormolWordByNom after a
 * segmentation (GrafAnalys, GrafAnalysFile) chooses, for every word unit of
 * the text, the reading (one normal form and type code) that fits its
 * context: the neighbouring units of its sentence, their possible readings,
 * its endings and capitals. NormolWordByNom(u, ...) then appends the chosen
 * reading's variants first, followed by the unit's other variants in their
 * usual order (each group keeps the order the analysis gives it). The
 * choice is made once per text, engine and prediction setting.
 *
 * With it on, a word also has readings it lacks with it off, for the
 * context to choose from; they follow all its other variants (until one of
 * them is chosen):
 *  - a word with a hanging hyphen («воздушно-» in «воздушно- и
 *    космических») has the variants of the word before the hyphen;
 *  - a feminine form of a first name, surname or patronymic whose normal
 *    form is masculine also reads with the feminine nominative as its
 *    normal form («Бахаревой»: бахарев and бахарева; «Алексеевны»:
 *    алексеевич and алексеевна), and is read with the feminine one
 *    where the context cannot tell the two apart; a variant spelling of a
 *    noun also reads with the variant's own nominative («знанья»: знание
 *    and знанье);
 *  - a word with a letter drawn out three times or more also has the
 *    variants of the word with the letter written once, or else twice
 *    («Даааа»: да);
 *  - with prediction on, a word the dictionary lacks, none of whose
 *    predicted variants has the word itself as its normal form, also reads
 *    as itself (the word in lower case, type 1, usage mark 3, no other
 *    attribute, GetID -1, IsPredicted 1): «Сырбу», «джакузи».
 *
 * NormolWord and DivWord, which have no context, put the readings in the
 * order of how often each occurred with that spelling in the corpus the
 * model was learnt from (for a spelling it lacks, in the order of the
 * model's estimate out of context), the variants of one reading together
 * in their usual order; a woman's name as above leads with its feminine
 * nominative («Михайловна»: михайловна). */
LEXAVAR_API int SetDisambiguation(int on);
/* For unit u of the current text: how many of the variants that
 * NormolWordByNom(u, 1) returns make up the chosen reading (they come first;
 * its variants differ only in their attributes). 0 for a unit without
 * variants; -1 when u is out of range or disambiguation is off (or no model
 * is loaded). */
LEXAVAR_API int GetChosenCount(int u);
/* Number of weights of the loaded context model; 0 when none is loaded (the
 * model file was missing or damaged at the last Start, or Start has not
 * been called). */
LEXAVAR_API int GetContextModel(void);

/* Engines and sessions --------------------------------------------------
 *
 * The interface above keeps one process-wide state. The one below lets any
 * number of threads analyse at once.
 *
 * An engine holds what never changes once it is made: the dictionary, the
 * prediction tables and the context model (disamb.bin beside the dictionary
 * file). A session holds what the calls change: a segmented text, its
 * variant list, the choices of context disambiguation, and the buffers its
 * strings are returned in. Each session entry point does on its session
 * exactly what the entry point of the fixed interface named beside it does on
 * the process-wide state, with the same results and error values.
 *
 * Thread safety: an engine is immutable once lexavar_engine_open has
 * returned it; any number of threads may use it concurrently, each through
 * sessions of its own, without any external synchronisation. A session is
 * not thread-safe: the calls on one session must come from one thread at a
 * time (or be serialised by the caller). Different sessions, of one engine
 * or of several, may be used concurrently. The fixed interface above works
 * on an engine and a session of its own, so its calls may run concurrently
 * with those on handle sessions; among themselves they still come from one
 * thread at a time. lexavar_engine_open and Start may run concurrently: the
 * one types table they share (see Start) is read under a lock.
 *
 * Ownership and lifetime: the caller owns every engine and session it gets
 * and releases each exactly once, sessions with lexavar_session_free before
 * their engine with lexavar_engine_close. A string a session returns
 * belongs to the session and stays valid until the next call of the same
 * function on the same session, or until the session is freed. An error
 * message from lexavar_engine_open is allocated for the caller, who
 * releases it with lexavar_free. A null engine or session pointer is safe
 * everywhere: the call returns its error value (closing or freeing a null
 * pointer does nothing). */

typedef struct LexavarEngine LexavarEngine;
typedef struct LexavarSession LexavarSession;

/* Builds an engine from the dictionary, paradigm and types files (as Start
 * does, the types table included) and the context model beside the
 * dictionary. Returns null when the dictionary or paradigm file cannot be
 * read, and then, when errmsg is not null, stores a message in *errmsg
 * (freeing any message already there). A missing or damaged context model
 * is no error: the engine then has none (lexavar_engine_context_model is 0)
 * and its sessions do not disambiguate. While an engine (or the
 * process-wide state of Start) over the same three files, unchanged, is
 * open, the new engine shares its dictionary instead of reading it again:
 * the second engine of a process costs little time and memory. */
LEXAVAR_API LexavarEngine* lexavar_engine_open(const char* dictionaryPath,
                                               const char* paradigmPath, const char* typesPath,
                                               char** errmsg);
/* Releases the engine. Every session made from it must be freed first. */
LEXAVAR_API void lexavar_engine_close(LexavarEngine* engine);
/* Number of weights of the engine's context model; 0 when it has none. */
LEXAVAR_API int lexavar_engine_context_model(const LexavarEngine* engine);
/* Releases a message that lexavar_engine_open stored. */
LEXAVAR_API void lexavar_free(void* pointer);

/* A new session over the engine: no text, an empty variant list, prediction
 * and disambiguation off. Null when engine is null or memory is exhausted. */
LEXAVAR_API LexavarSession* lexavar_session_new(const LexavarEngine* engine);
LEXAVAR_API void lexavar_session_free(LexavarSession* session);

/* Settings of the session alone (SetPrediction, SetDisambiguation set those
 * of the fixed interface); each returns the previous setting. */
LEXAVAR_API int lexavar_set_prediction(LexavarSession* session, int on);
LEXAVAR_API int lexavar_set_disambiguation(LexavarSession* session, int on);

/* Segmentation: GrafAnalys, GrafAnalysFile, GetColSents, GetSent,
 * GetSentText, GetWord, GetBig. */
LEXAVAR_API int lexavar_segment(LexavarSession* session, const char* text);
LEXAVAR_API int lexavar_segment_file(LexavarSession* session, const char* path);
LEXAVAR_API int lexavar_sentence_count(const LexavarSession* session);
LEXAVAR_API int lexavar_sentence(LexavarSession* session, int s, int* first);
LEXAVAR_API const char* lexavar_sentence_text(LexavarSession* session, int s);
LEXAVAR_API const char* lexavar_word(LexavarSession* session, int u);
LEXAVAR_API int lexavar_big(LexavarSession* session, int u);

/* Analysis: NormolWordByNom, NormolWord, the variant count (GetVecLen),
 * GetMainForm, GetByNom (slot 1 is the type code: GetType), IsPredicted,
 * GetChosenCount. */
LEXAVAR_API int lexavar_analyse_unit(LexavarSession* session, int u, int flags);
LEXAVAR_API int lexavar_analyse_word(LexavarSession* session, const char* word);
LEXAVAR_API int lexavar_variant_count(const LexavarSession* session);
LEXAVAR_API const char* lexavar_main_form(LexavarSession* session, int v);
LEXAVAR_API int lexavar_attribute(LexavarSession* session, int v, int slot);
LEXAVAR_API int lexavar_is_predicted(LexavarSession* session, int v);
LEXAVAR_API int lexavar_chosen_count(LexavarSession* session, int u);

#ifdef __cplusplus
}
#endif

#endif /* LEXAVAR_H */
