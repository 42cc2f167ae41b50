/* A host that knows only voxgrade.h: loads the library by dlopen, checks that it exports the 29
 * names and nothing else, runs the low-level and the one-call order, and checks that a second
 * load starts unloaded. With a model pack, a raw 16 kHz audio file and the words it holds, both
 * orders also recognise the audio.
 * With "assess", a reading of the text in the audio is assessed through the Assess exports.
 * Usage: voxgrade_host <path of libvoxgrade.so> [<pack> <audio.raw> <words>]
 *        voxgrade_host <path of libvoxgrade.so> assess <pack> <audio.raw> <text> */
#include "voxgrade.h"

#include <dlfcn.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Serves both directions of the export check: runSession looks up each name in the loaded library,
   and checkExportTable rejects any symbol that is not listed here. A new export therefore has to
   be added here as well as to voxgrade.h. */
static const char *const exportNames[] = {
    "Initial", "BuildNet", "ReadLM", "InitialDecoder", "ResetDecoder", "SetCurrNetTreeID", "InitialVAD",
    "SetVADParam", "ResetVAD", "VADDetect", "GetVadSt", "GetVadEd", "RecogInitial", "RecogSetParam",
    "RecogDecode", "RecogReset", "RecogFree", "KWSSetParam", "KWSInitial", "KWSBuild", "KWSDecode",
    "KWSFree", "AssessSetParam", "AssessInitial", "AssessBuild", "AssessDecode", "AssessFree", "Free",
    "SetLogLevel"};
/* An enum keeps the count a compile-time int, so it compares with int loop counters without a
   signedness mismatch. */
enum { ExportCount = sizeof exportNames / sizeof exportNames[0] };

static int failures = 0;

/* A failed check is counted and the run goes on, so code that needs the checked value, such as a
   pointer, still has to test it itself. The do-while makes the macro a single statement, which
   lets it stand under an if without braces. */
#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            fprintf(stderr, "voxgrade_host: check failed at line %d: %s\n", __LINE__, #cond);    \
            ++failures;                                                                            \
        }                                                                                          \
    } while (0)

/* These types have to agree with the prototypes in voxgrade.h by hand: dlsym returns an untyped
   pointer, so the compiler cannot notice a wrong argument list. Exports of the same shape share a
   type, as ResetVAD, GetVadSt and SetLogLevel share IdFn. */
typedef int (*InitialFn)(const char *, const char *, const char *, const char *);
typedef int (*InitialVadFn)(int, float, float, float);
typedef int (*IdFn)(int);
typedef int (*VadDetectFn)(int, short *, int, bool);
typedef int (*RecogInitialFn)(char *);
typedef int (*RecogDecodeFn)(short *, int, bool, char *);
typedef int (*VoidFn)(void);
typedef int (*SetParamFn)(int, char *);
typedef int (*BuildNetFn)(int, const char *);
typedef int (*ReadLmFn)(const char *, const char *, bool);
typedef int (*InitialDecoderFn)(int, int, int, double);
typedef int (*TreeIdFn)(int, int, int);

static const char *packPath = NULL, *audioPath = NULL, *expectedWords = NULL;

/* Reads a whole raw file into a buffer that the caller frees. When the file cannot be opened it
   returns NULL and leaves the sample count untouched, so callers start that count at 0. */
static short *readAudio(const char *path, int *samples)
{
    FILE *f = fopen(path, "rb");
    CHECK(f != NULL);
    if (!f)
        return NULL;
    fseek(f, 0, SEEK_END);
    const long bytes = ftell(f);
    fseek(f, 0, SEEK_SET);
    /* The two extra bytes keep the request above zero for an empty file. The count comes from
       fread in units of two bytes, so an odd byte at the end is dropped. */
    short *pcm = malloc((size_t)bytes + 2);
    *samples = (int)(fread(pcm, 2, (size_t)bytes / 2, f));
    fclose(f);
    return pcm;
}

/* Streams the audio through RecogDecode; the words of the final fragment must be the expected. */
static void recognise(void *lib, const char *how)
{
    RecogDecodeFn recogDecode = (RecogDecodeFn)dlsym(lib, "RecogDecode");
    int samples = 0;
    short *pcm = readAudio(audioPath, &samples);
    if (!pcm || !recogDecode)
        return;
    char out[6200] = "";
    /* Status -3 means that the decoder wants more audio, and any other value ends the loop.
       Starting from it makes an empty file fail below, because no call would replace it. */
    int status = -3;
    /* Chunks are 3,200 samples, or 200 ms. The last flag is true just for the chunk that reaches
       the end: 7,000 samples go in as 3,200, 3,200 and 600, with the flag on the third. */
    for (int at = 0; at < samples; at += 3200) {
        const int n = samples - at < 3200 ? samples - at : 3200;
        status = recogDecode(pcm + at, n, at + n == samples, out);
        if (status != -3)
            break;
    }
    free(pcm);
    char expected[1000];
    snprintf(expected, sizeof expected, "\"nbest\":[\"%s\"]", expectedWords);
    /* The comparison covers the expected text's length alone, so the result has to begin with this
       one-entry list, while whatever follows it is ignored. */
    if (status < 0 || strncmp(out, expected, strlen(expected)) != 0) {
        fprintf(stderr, "voxgrade_host: %s: status %d, %s\n", how, status, out);
        ++failures;
    }
}

static void recogniseBothWays(void *lib)
{
    /* Each model is addressed as "pack:section" within the same pack file, the second of the two
       path forms that voxgrade.h allows. */
    char dict[1200], user[1200], am[1200], tree[1200], lm[1200], grammar[1200];
    snprintf(dict, sizeof dict, "%s:prondict", packPath);
    snprintf(user, sizeof user, "%s:userdict", packPath);
    snprintf(am, sizeof am, "%s:am", packPath);
    snprintf(tree, sizeof tree, "%s:tree", packPath);
    snprintf(lm, sizeof lm, "%s:lm", packPath);
    snprintf(grammar, sizeof grammar, "%s:grammar", packPath);
    InitialFn initial = (InitialFn)dlsym(lib, "Initial");
    ReadLmFn readLm = (ReadLmFn)dlsym(lib, "ReadLM");
    BuildNetFn buildNet = (BuildNetFn)dlsym(lib, "BuildNet");
    InitialDecoderFn initialDecoder = (InitialDecoderFn)dlsym(lib, "InitialDecoder");
    InitialVadFn initialVad = (InitialVadFn)dlsym(lib, "InitialVAD");
    TreeIdFn setTree = (TreeIdFn)dlsym(lib, "SetCurrNetTreeID");
    IdFn resetDecoder = (IdFn)dlsym(lib, "ResetDecoder");
    IdFn resetVad = (IdFn)dlsym(lib, "ResetVAD");
    RecogInitialFn recogInitial = (RecogInitialFn)dlsym(lib, "RecogInitial");
    VoidFn recogReset = (VoidFn)dlsym(lib, "RecogReset");
    VoidFn freeAll = (VoidFn)dlsym(lib, "Free");
    /* Low level: models, language model slot, grammar, session 0 with detector 0, reset. */
    CHECK(initial(dict, user, am, tree) == 0);
    CHECK(readLm(lm, "$ngram_LM_LOOP_CORE", true) == 0);
    CHECK(buildNet(-1, grammar) == 0);
    CHECK(initialVad(0, 60.0f, 60.0f, 5.0f) == 0);
    CHECK(initialDecoder(0, 0, 3000, 30000.0) == 0);
    CHECK(setTree(0, 0, 0) == 0);
    CHECK(resetDecoder(0) == 0);
    CHECK(resetVad(0) == 0);
    recognise(lib, "low level");
    /* Frees the low-level set first, so that the one-call order below has to load its own models
       and cannot lean on those already there. */
    CHECK(freeAll() == 0);
    /* One call, with the children's acoustic model chosen again. */
    SetParamFn recogSetParam = (SetParamFn)dlsym(lib, "RecogSetParam");
    /* runSession last set type 2 to "1" while testing the parameter calls, so "0" has to be put
       back before RecogInitial loads the pack. */
    CHECK(recogSetParam(2, "0") == 0);
    /* RecogInitial takes a non-const char pointer, so it gets a writable copy instead of the
       command-line string. */
    char pack[1200];
    snprintf(pack, sizeof pack, "%s", packPath);
    CHECK(recogInitial(pack) == 0);
    CHECK(recogReset() == 0);
    recognise(lib, "one call");
    CHECK(freeAll() == 0);
}

static int isExportName(const char *name)
{
    for (int i = 0; i < ExportCount; ++i)
        if (strcmp(name, exportNames[i]) == 0)
            return 1;
    return 0;
}

/* nm -D --defined-only lists the 29 names alone. */
static void checkExportTable(const char *path)
{
    /* Reads the symbol table from the file through nm, which also shows exports that dlsym would
       never be asked about. It needs nm on the search path. */
    char command[1200];
    snprintf(command, sizeof command, "nm -D --defined-only '%s'", path);
    FILE *nm = popen(command, "r");
    CHECK(nm != NULL);
    if (!nm)
        return;
    char line[512];
    int seen = 0;
    while (fgets(line, sizeof line, nm)) {
        char address[128], type[8], name[256];
        /* A symbol line has three fields: address, type and name. Lines with fewer are skipped,
           and each width is one below its buffer's size to leave room for the terminator. */
        if (sscanf(line, "%127s %7s %255s", address, type, name) != 3)
            continue;
        if (!isExportName(name)) {
            fprintf(stderr, "voxgrade_host: unexpected export %s\n", name);
            ++failures;
        } else {
            ++seen;
        }
    }
    /* pclose hands back nm's exit status, so a failed nm run counts as a failure even if it
       printed nothing. */
    CHECK(pclose(nm) == 0);
    CHECK(seen == ExportCount);
}

/* 16 kHz audio: 1 s of silence, 1.5 s of a 1 kHz tone, 1.5 s of silence. */
static short *testAudio(int *samples)
{
    /* 64,000 samples are 4 s. calloc supplies the silence, so just samples 16,000 to 39,999 are
       written; one period of the tone is 16 samples. runSession's limits for start and end depend
       on these positions, and the caller frees the buffer. */
    const int n = 64000;
    short *pcm = calloc((size_t)n, sizeof(short));
    for (int i = 16000; i < 40000; ++i)
        pcm[i] = (short)(8000.0 * sin(2.0 * M_PI * 1000.0 * i / 16000.0));
    *samples = n;
    return pcm;
}

/* Looks up one export and counts a failure when it is absent; the NULL is still returned, so
   callers test it before calling through it. */
static void *sym(void *lib, const char *name)
{
    void *p = dlsym(lib, name);
    CHECK(p != NULL);
    return p;
}

/* Runs the checks on one load of the library. Both loads go through the fresh-state part, but the
   second returns after it, since its purpose is to show that nothing survived the first. */
static void runSession(void *lib, int firstLoad)
{
    for (int i = 0; i < ExportCount; ++i)
        CHECK(dlsym(lib, exportNames[i]) != NULL);
    InitialFn initial = (InitialFn)sym(lib, "Initial");
    InitialVadFn initialVad = (InitialVadFn)sym(lib, "InitialVAD");
    IdFn resetVad = (IdFn)sym(lib, "ResetVAD");
    IdFn getSt = (IdFn)sym(lib, "GetVadSt");
    IdFn getEd = (IdFn)sym(lib, "GetVadEd");
    VadDetectFn vadDetect = (VadDetectFn)sym(lib, "VADDetect");
    RecogInitialFn recogInitial = (RecogInitialFn)sym(lib, "RecogInitial");
    RecogDecodeFn recogDecode = (RecogDecodeFn)sym(lib, "RecogDecode");
    SetParamFn recogSetParam = (SetParamFn)sym(lib, "RecogSetParam");
    VoidFn freeAll = (VoidFn)sym(lib, "Free");
    IdFn setLogLevel = (IdFn)sym(lib, "SetLogLevel");
    if (!initial || !initialVad || !resetVad || !getSt || !getEd || !vadDetect || !recogInitial
        || !recogDecode || !recogSetParam || !freeAll || !setLogLevel)
        return;

    /* A fresh load holds no detectors and no engine. */
    CHECK(getSt(0) == -1);
    CHECK(resetVad(0) == -1);
    char out[6200];
    /* Ten bytes are the nine letters and the terminator. The marker shows that a decode call
       refused for want of an engine writes nothing into the caller's buffer. */
    memcpy(out, "untouched", 10);
    CHECK(recogDecode(NULL, 0, false, out) == -1);
    CHECK(strcmp(out, "untouched") == 0);
    if (!firstLoad)
        return;

    CHECK(setLogLevel(1) == 0);
    /* Low-level order: models that do not exist fail; the detector works without them. */
    CHECK(initial("no-such-dict", "no-such-user", "no-such-am", "no-such-tree") == -1);
    CHECK(initialVad(0, 60.0f, 60.0f, 0.5f) == 0);
    CHECK(resetVad(0) == 0);
    int samples = 0;
    short *pcm = testAudio(&samples);
    int state = 0;
    /* Feeds 200 ms chunks until the detector reports something other than 0. The check below wants
       1, so running out of audio with the state still 0 fails. */
    for (int at = 0; at < samples && state == 0; at += 3200) {
        const int n = samples - at < 3200 ? samples - at : 3200;
        state = vadDetect(0, pcm + at, n, at + n == samples);
    }
    free(pcm);
    CHECK(state == 1);
    const int start = getSt(0), end = getEd(0);
    /* The limits follow from testAudio, whose tone fills samples 16,000 to 39,999: the start has
       to fall in the silence before it and the end in the silence after it. */
    CHECK(start > 0 && start < 16000);
    CHECK(end > 40000 && end < 64000);

    /* One-call set: a pack that does not exist fails and leaves everything released. */
    CHECK(recogSetParam(3, "1") == -1);
    CHECK(recogSetParam(2, "1") == 0);
    char missing[] = "no-such-pack.pack";
    CHECK(recogInitial(missing) == -1);
    /* Detector 0 was working a moment ago, so -1 here shows that the failed RecogInitial released
       it too. */
    CHECK(getSt(0) == -1);
    CHECK(recogDecode(NULL, 0, false, out) == -1);
    /* Free has to succeed even though the failed call above has already left nothing loaded. */
    CHECK(freeAll() == 0);
    if (packPath)
        recogniseBothWays(lib);
}

typedef int (*AssessSetParamFn)(int, int, char *);
typedef int (*AssessBuildFn)(int, char *);
typedef int (*AssessDecodeFn)(int, short *, int, bool, char *);

/* The reading ends by itself (status 4) with a total score of 80 or more; out holds 21,504 bytes. */
static void assessReading(void *lib, const char *text)
{
    AssessSetParamFn setParam = (AssessSetParamFn)sym(lib, "AssessSetParam");
    InitialFn initial = (InitialFn)sym(lib, "AssessInitial");
    AssessBuildFn build = (AssessBuildFn)sym(lib, "AssessBuild");
    AssessDecodeFn decode = (AssessDecodeFn)sym(lib, "AssessDecode");
    VoidFn assessFree = (VoidFn)sym(lib, "AssessFree");
    if (!setParam || !initial || !build || !decode || !assessFree)
        return;
    /* The parameter values and the text go through char pointers that are not const, so they are
       held in writable arrays. A text longer than 2,047 bytes is cut to fit its copy. */
    char dict[1200], user[1200], am[1200], tree[1200], check[1200], silence[] = "9", copy[2048];
    snprintf(dict, sizeof dict, "%s:prondict", packPath);
    snprintf(user, sizeof user, "%s:userdict", packPath);
    snprintf(am, sizeof am, "%s:am", packPath);
    snprintf(tree, sizeof tree, "%s:tree", packPath);
    snprintf(check, sizeof check, "%s:checkgrammar", packPath);
    snprintf(copy, sizeof copy, "%s", text);
    CHECK(setParam(0, 6, check) == 0);
    CHECK(setParam(0, 4, silence) == 0);
    CHECK(initial(dict, user, am, tree) == 0);
    CHECK(build(0, copy) == 0);
    int samples = 0;
    short *pcm = readAudio(audioPath, &samples);
    /* Being static, the buffer starts zeroed, so the search for the score below finds an empty
       string if no chunk was decoded. It also keeps 21,504 bytes off the stack. */
    static char out[21504];
    int status = -30;
    /* Here -30 is the status that asks for more audio, and chunks are 1,600 samples, or 100 ms. If
       the audio could not be read, the loop is skipped and the status stays -30, which fails the
       check for 4. */
    for (int at = 0; pcm && at < samples && status == -30; at += 1600) {
        const int n = samples - at < 1600 ? samples - at : 1600;
        status = decode(0, pcm + at, n, at + n == samples, out);
    }
    free(pcm);
    const char *total = strstr(out, "\"total_score\":");
    /* The key with its quotes and colon is 14 characters long, so atoi starts at the number
       itself. A missing key gives 0, which fails the limit of 80. */
    const int score = total ? atoi(total + 14) : 0;
    printf("voxgrade_host: assess status %d: %s\n", status, out);
    CHECK(status == 4);
    CHECK(score >= 80);
    CHECK(assessFree() == 0);
}

/* Exits with 0 when all checks pass, 1 when a check or the loading of the library fails, and 2 for
   a wrong argument count. */
int main(int argc, char **argv)
{
    /* Assessment is a mode of its own with a single load; it runs neither the export table check
       nor the two-load sequence. */
    if (argc == 6 && strcmp(argv[2], "assess") == 0) {
        packPath = argv[3];
        audioPath = argv[4];
        void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            fprintf(stderr, "voxgrade_host: %s\n", dlerror());
            return 1;
        }
        assessReading(lib, argv[5]);
        CHECK(dlclose(lib) == 0);
        if (!failures)
            printf("voxgrade_host: all checks passed\n");
        return failures ? 1 : 0;
    }
    if (argc != 2 && argc != 5) {
        fprintf(stderr, "usage: voxgrade_host <libvoxgrade.so> [<pack> <audio.raw> <words>]\n");
        return 2;
    }
    if (argc == 5) {
        packPath = argv[2];
        audioPath = argv[3];
        expectedWords = argv[4];
    }
    /* Works on the library file, so it comes before the first dlopen. */
    checkExportTable(argv[1]);
    for (int load = 0; load < 2; ++load) {
        /* RTLD_NOW resolves all function references at once, so an unresolved one fails here and
           not in the middle of a check. */
        void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            fprintf(stderr, "voxgrade_host: %s\n", dlerror());
            return 1;
        }
        runSession(lib, load == 0);
        if (load == 0) {
            /* Leave state behind so that the second load shows it is gone. */
            InitialVadFn initialVad = (InitialVadFn)dlsym(lib, "InitialVAD");
            /* Detector 0 is created last, after runSession's calls to Free. If dlclose did not
               really unload the library, the second dlopen would find the detector still there,
               and the GetVadSt and ResetVAD checks for -1 would fail. */
            if (initialVad)
                CHECK(initialVad(0, 1.0f, 1.0f, 1.0f) == 0);
        }
        CHECK(dlclose(lib) == 0);
    }
    if (failures)
        fprintf(stderr, "voxgrade_host: %d checks failed\n", failures);
    else
        printf("voxgrade_host: all checks passed\n");
    return failures ? 1 : 0;
}
