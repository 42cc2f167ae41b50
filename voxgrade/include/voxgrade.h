/* voxgrade: speech detection, recognition and assessment on 16 kHz 16-bit mono PCM.
 * Every function returns int: 0 success, -1 failure, the decode functions a status code.
 * All state is process-wide: call from one thread at a time. */
#ifndef VOXGRADE_H
#define VOXGRADE_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Recognition, low level. Paths are plain files or "pack:section" addresses. */
int Initial(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
            const char *treePath);
int BuildNet(int treeId, const char *grammarPath);
int ReadLM(const char *lmPath, const char *slotName, bool build);
int InitialDecoder(int decoderId, int vadId, int maxActive, double beam);
int ResetDecoder(int decoderId);
int SetCurrNetTreeID(int decoderId, int treeId, int keep);

/* Voice activity detection; detector ids 0 and 1. */
int InitialVAD(int vadId, float totalLimit, float speechLimit, float endSilence);
int SetVADParam(int vadId, int type, float value);
int ResetVAD(int vadId);
int VADDetect(int vadId, short *pcm, int samples, bool last);
int GetVadSt(int vadId);
int GetVadEd(int vadId);

/* Recognition, one call. RecogDecode's out holds at least 6,200 bytes. */
int RecogInitial(char *packPath);
int RecogSetParam(int type, char *value);
int RecogDecode(short *pcm, int samples, bool last, char *out);
int RecogReset(void);
int RecogFree(void);

/* Keyword spotting: a JSON request of at most 16 options (tags of ASCII letters and digits).
 * KWSDecode writes at most 6,200 bytes into out. */
int KWSSetParam(int type, char *value);
int KWSInitial(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
               const char *treePath);
int KWSBuild(int session, char *request);
int KWSDecode(int session, short *pcm, int samples, bool last, char *out);
int KWSFree(void);

/* Pronunciation assessment. AssessDecode writes at most 21,504 bytes into out. */
int AssessSetParam(int session, int id, char *value);
int AssessInitial(const char *pronDictPath, const char *userDictPath, const char *acousticModelPath,
                  const char *treePath);
int AssessBuild(int session, char *text);
int AssessDecode(int session, short *pcm, int samples, bool last, char *out);
int AssessFree(void);

/* Common. */
int Free(void);
int SetLogLevel(int level);

#ifdef __cplusplus
}
#endif

#endif
