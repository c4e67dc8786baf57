// A stand-in for an earlier Lexavar: every entry the program needs, but none
// of the optional ones (prediction, the choice of readings in context).
extern "C" {
#define EXPORT __attribute__((visibility("default")))
EXPORT int Start(const char*, const char*, const char*) {
    return 1;
}
EXPORT int GrafAnalysFile(const char*) {
    return 0;
}
EXPORT int GrafAnalys(const char*) {
    return 0;
}
EXPORT int GetColSents() {
    return 0;
}
EXPORT int GetSent(int, int* first) {
    if (first) {
        *first = 0;
    }
    return 0;
}
EXPORT const char* GetSentText(int) {
    return "";
}
EXPORT const char* GetWord(int) {
    return "";
}
EXPORT int NormolWordByNom(int, int) {
    return 0;
}
EXPORT int NormolWord(const char*) {
    return 0;
}
EXPORT const char* GetMainForm(int) {
    return "Error";
}
EXPORT int GetType(int) {
    return 0;
}
}
