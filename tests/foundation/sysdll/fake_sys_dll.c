/* A stand-in system library for the loader tests. Its answers come from
 * compile definitions, so each built variant disagrees with the program in
 * one place (or not at all). It counts the questions it was asked. */
#include <stdint.h>

#ifndef ANSWER_21
#define ANSWER_21 1
#endif
#ifndef ANSWER_22
#define ANSWER_22 2006
#endif
#ifndef ANSWER_23
#define ANSWER_23 2
#endif
#ifndef VERSION_123
#define VERSION_123 "6.20.0.11"
#endif
#ifndef VERSION_124
#define VERSION_124 "1.0"
#endif

static int questions;
static int versionQuestions;

uint16_t CompileInfo(uint16_t code) {
  ++questions;
  switch (code) {
    case 21: return ANSWER_21;
    case 22: return ANSWER_22;
    case 23: return ANSWER_23;
    default: return 65535;
  }
}

#ifndef WITHOUT_VERSION
const char *getCompVersion(uint16_t code) {
  ++questions;
  ++versionQuestions;
  switch (code) {
    case 122:
    case 123: return VERSION_123;
    case 124: return VERSION_124;
    default: return "";
  }
}
#endif

int questionCount(void) { return questions; }
int versionQuestionCount(void) { return versionQuestions; }
int theAnswer(void) { return 42; }
