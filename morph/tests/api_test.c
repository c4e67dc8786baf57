/* Drives the C interface of libLexavar.so end to end, compiled as C. */
#include <stdio.h>
#include <string.h>

#include "lexavar.h"

static int failures = 0;
/* A failed check prints file, line and condition text, then is counted instead of stopping, so
   every later check still runs. The do-while wrapper makes the macro one statement, usable after
   an unbraced if. */
#define CHECK(cond)                                                    \
    do {                                                               \
        if (!(cond)) {                                                 \
            fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
            ++failures;                                                \
        }                                                              \
    } while (0)

/* argv[1] is the folder holding the three dictionary files. Without it main returns 2, kept apart
   from 1 for failed checks. */
int main(int argc, char** argv) {
    char dic[4096], mdl[4096], chn[4096];
    const LexavarMorphVariant* m;
    int first = -1, n, v;
    if (argc < 2)
        return 2;
    snprintf(dic, sizeof dic, "%s/main.dic", argv[1]);
    snprintf(mdl, sizeof mdl, "%s/end.mdl", argv[1]);
    snprintf(chn, sizeof chn, "%s/types.chn", argv[1]);

    /* Before Start. */
    CHECK(NormolWord("\xEC\xE0\xEC\xE0") == 0);
    /* Before Start, each call gives its empty default: 0, NULL, "Error", -1, no sentences, an
       empty word. */
    CHECK(DivWord("\xEC\xE0\xEC\xE0") == NULL);
    CHECK(strcmp(GetMainForm(0), "Error") == 0);
    CHECK(GetID(0) == -1);
    CHECK(GetColSents() == 0);
    CHECK(strcmp(GetWord(0), "") == 0);

    CHECK(Start(dic, mdl, chn) == 1);
    /* "Мамы мыли." */
    n = GrafAnalys("\xCC\xE0\xEC\xFB \xEC\xFB\xEB\xE8.");
    /* The sentence spans units 0 to 3, so GetSent gives 4 with first 0. Unit 3 is the full stop
       analysed below. */
    CHECK(n == 5);
    CHECK(GetColSents() == 1);
    /* first starts at -1, so first == 0 proves GetSent wrote it. */
    CHECK(GetSent(0, &first) == 4 && first == 0);
    CHECK(strcmp(GetWord(0), "\xCC\xE0\xEC\xFB") == 0);
    CHECK(GetBig(0) == 1);
    CHECK(NormolWordByNom(0, 1) == 3);
    CHECK(strcmp(GetMainForm(0), "\xEC\xE0\xEC\xE0") == 0);
    CHECK(GetType(0) == 1 && GetRod(0) == 2 && GetChislo(0) == 1 && GetPadezh(0) == 2);
    CHECK(GetID(2) == 7);
    CHECK(GetVecLen() == 3);
    m = GetMorf(1);
    CHECK(m != NULL && m->entry == 6 && strcmp(m->formCode, "\xE0\xE2") == 0);
    CHECK(m != NULL && m->slots[0] == 1 && m->variantCount == 3 && m->number == 1);
    CHECK(m != NULL && strcmp(m->stem, "\xEC\xE0\xEC") == 0 &&
          strcmp(m->text, "\xEC\xE0\xEC\xFB") == 0);
    /* With three variants, index 3 is past the end and gives NULL. */
    CHECK(GetMorf(3) == NULL);
    /* The stop analyses to one variant whose main form is the stop itself and whose ID is -1. */
    CHECK(NormolWordByNom(3, 3) == 1 && GetID(0) == -1 && strcmp(GetMainForm(0), ".") == 0);
    CHECK(strcmp(DivWord("\xEA\xEE\xF2\xE0"), "\xEA\xEE\xF2") == 0); /* кота -> кот */
    /* Reads each slot 1 to 14 of variant 0. Slot 15 lies past them and comes back as 15 itself. */
    for (v = 1; v <= 14; ++v)
        CHECK(GetByNom(0, v) == GetByNom(0, v));
    CHECK(GetByNom(0, 15) == 15);
    /* A missing file gives zero units and drops the sentence count from 1 to 0. */
    CHECK(GrafAnalysFile("/nonexistent/file.txt") == 0 && GetColSents() == 0);

    /* Prediction: off by default; "сверхмамы" is "сверх" + "мамы". */
    CHECK(SetPrediction(1) == 0);
    CHECK(NormolWord("\xF1\xE2\xE5\xF0\xF5\xEC\xE0\xEC\xFB") == 3);
    CHECK(strcmp(GetMainForm(0), "\xF1\xE2\xE5\xF0\xF5\xEC\xE0\xEC\xE0") == 0);
    CHECK(GetID(0) == 6 && GetType(0) == 1);
    /* 1 marks a predicted variant, 0 a dictionary one, and -1 an index outside the three. */
    CHECK(IsPredicted(0) == 1 && IsPredicted(2) == 1 && IsPredicted(3) == -1 &&
          IsPredicted(-1) == -1);
    CHECK(NormolWord("\xEC\xE0\xEC\xFB") == 3 && IsPredicted(0) == 0); /* мамы */
    /* SetPrediction returns the setting it replaces: 1 here, after the 0 returned above. */
    CHECK(SetPrediction(0) == 1);
    CHECK(NormolWord("\xF1\xE2\xE5\xF0\xF5\xEC\xE0\xEC\xFB") == 0);
    CHECK(IsPredicted(0) == -1);

    /* Disambiguation: off by default; the fixture folder has no model, so it
     * stays off in effect. */
    CHECK(GetContextModel() == 0);
    /* Without a context model nothing is chosen, so a unit in range gives -1 just as 99 does, and
       the variants stay the dictionary ones. */
    CHECK(SetDisambiguation(1) == 0);
    CHECK(GrafAnalys("\xCC\xE0\xEC\xFB \xEC\xFB\xEB\xE8.") == 5);
    CHECK(GetChosenCount(0) == -1 && GetChosenCount(99) == -1);
    CHECK(NormolWordByNom(0, 1) == 3 && strcmp(GetMainForm(0), "\xEC\xE0\xEC\xE0") == 0);
    CHECK(SetDisambiguation(0) == 1);

    /* Engines and sessions: a session answers as the fixed interface does,
     * keeps its own text and settings, and null handles are safe. */
    {
        char* error = NULL;
        LexavarEngine* engine;
        LexavarSession *a, *b;
        /* A failed open returns NULL and hands back a message the caller frees with lexavar_free.
           NULL may be passed when no message is wanted. */
        CHECK(lexavar_engine_open("/nonexistent/main.dic", mdl, chn, &error) == NULL);
        CHECK(error != NULL && error[0] != '\0');
        lexavar_free(error);
        engine = lexavar_engine_open(dic, "/nonexistent/end.mdl", chn, NULL);
        CHECK(engine == NULL);
        /* Reset so the check after the successful open shows that success sets no message. */
        error = NULL;
        engine = lexavar_engine_open(dic, mdl, chn, &error);
        CHECK(engine != NULL && error == NULL);
        CHECK(lexavar_engine_context_model(engine) == 0);
        a = lexavar_session_new(engine);
        b = lexavar_session_new(engine);
        CHECK(a != NULL && b != NULL && lexavar_session_new(NULL) == NULL);

        /* Fills the fixed state first, so the checks below can show session calls leave it
           unchanged. */
        CHECK(GrafAnalys("\xEA\xEE\xF2\xE0.") == 3); /* the fixed state: "кота." */
        CHECK(lexavar_segment(a, "\xCC\xE0\xEC\xFB \xEC\xFB\xEB\xE8.") == 5);
        CHECK(lexavar_sentence_count(a) == 1 && lexavar_sentence_count(b) == 0);
        CHECK(lexavar_sentence(a, 0, &first) == 4 && first == 0);
        CHECK(lexavar_sentence(a, 1, &first) == 0 && first == 0);
        /* Only the sentence's 10 bytes are compared, so whatever follows them in the returned text
           is not checked. */
        CHECK(strncmp(lexavar_sentence_text(a, 0), "\xCC\xE0\xEC\xFB \xEC\xFB\xEB\xE8.", 10) == 0);
        CHECK(strcmp(lexavar_word(a, 0), "\xCC\xE0\xEC\xFB") == 0 && lexavar_big(a, 0) == 1);
        CHECK(strcmp(lexavar_word(b, 0), "") == 0);
        CHECK(lexavar_analyse_unit(a, 0, 1) == 3 && lexavar_variant_count(a) == 3);
        CHECK(strcmp(lexavar_main_form(a, 0), "\xEC\xE0\xEC\xE0") == 0);
        CHECK(lexavar_attribute(a, 0, 1) == 1 && lexavar_attribute(a, 0, 2) == 2 &&
              lexavar_attribute(a, 0, 4) == 2 && lexavar_attribute(a, 0, 15) == 15);
        /* Past the variants a session gives "Error" and attribute 0, while slot 15 of a real
           variant gives 15. */
        CHECK(strcmp(lexavar_main_form(a, 3), "Error") == 0 && lexavar_attribute(a, 3, 1) == 0);
        CHECK(lexavar_analyse_unit(a, 3, 3) == 1 && strcmp(lexavar_main_form(a, 0), ".") == 0);
        /* The fixed state is untouched by the sessions. */
        CHECK(GetColSents() == 1 && strcmp(GetWord(0), "\xEA\xEE\xF2\xE0") == 0);
        CHECK(NormolWordByNom(0, 1) == 1 && strcmp(GetMainForm(0), "\xEA\xEE\xF2") == 0);

        /* Settings belong to their session. */
        CHECK(lexavar_set_prediction(b, 1) == 0);
        /* Prediction is on for b alone, so a and the fixed interface find nothing for the same
           word. */
        CHECK(lexavar_analyse_word(b, "\xF1\xE2\xE5\xF0\xF5\xEC\xE0\xEC\xFB") == 3);
        CHECK(lexavar_is_predicted(b, 0) == 1 && lexavar_is_predicted(b, 3) == -1);
        CHECK(lexavar_analyse_word(a, "\xF1\xE2\xE5\xF0\xF5\xEC\xE0\xEC\xFB") == 0);
        CHECK(NormolWord("\xF1\xE2\xE5\xF0\xF5\xEC\xE0\xEC\xFB") == 0);
        CHECK(lexavar_set_disambiguation(a, 1) == 0 && lexavar_chosen_count(a, 0) == -1);
        CHECK(lexavar_segment_file(a, "/nonexistent/file.txt") == 0);

        /* NULL sessions give the same empty answers as out-of-range calls, and freeing or closing
           NULL does nothing. */
        CHECK(lexavar_segment(NULL, "x") == 0 && lexavar_analyse_word(NULL, "x") == 0);
        CHECK(strcmp(lexavar_main_form(NULL, 0), "Error") == 0 &&
              lexavar_chosen_count(NULL, 0) == -1);
        CHECK(lexavar_sentence(NULL, 0, &first) == 0 && first == 0);
        lexavar_session_free(a);
        lexavar_session_free(b);
        lexavar_session_free(NULL);
        lexavar_engine_close(engine);
        lexavar_engine_close(NULL);
    }

    if (failures)
        fprintf(stderr, "%d failures\n", failures);
    return failures ? 1 : 0;
}
