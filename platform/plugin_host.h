/* The contract between the host and a plug-in library: the host interface a
 * plug-in's "Execute" receives, as a C table of functions, and the export
 * itself. Plug-ins also export CompileInfo and getCompVersion, which the
 * host asks before it calls anything else. Texts are zero-terminated UTF-8.
 */
#ifndef NMQ_PLATFORM_PLUGIN_HOST_H
#define NMQ_PLATFORM_PLUGIN_HOST_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Interface identifiers that QueryInterface understands. */
#define NMQ_IID_UNKNOWN "{00000000-0000-0000-C000-000000000046}"
#define NMQ_IID_DLL_CALLBACK "{366A0A3A-1AA2-42BC-80A4-C8D36CCFDA2A}"
/* The context interfaces (C++ objects of the host: InmqContextCall,
 * InmqContextConfig, InmqContextRights, InmqContextParams,
 * InmqContextSettings, InmqContextGlobals). */
#define NMQ_IID_CONTEXT_CALL "{189143AF-113A-43D8-8E75-31F83EE56FA8}"
#define NMQ_IID_CONTEXT_CONFIG "{1B22F41A-ADF3-487E-BD25-00729F1E150F}"
#define NMQ_IID_CONTEXT_RIGHTS "{8FE08D11-BF50-4DFC-8A4C-D44444893A5A}"
#define NMQ_IID_CONTEXT_PARAMS "{6B1A42BE-0F95-4063-931A-7BFB758664F9}"
#define NMQ_IID_CONTEXT_SETTINGS "{3B43FA6F-DA80-4CD8-98D3-848B1178A0DB}"
#define NMQ_IID_CONTEXT_GLOBALS "{4E8DBB3A-1849-457B-A8E2-249D7DC548D1}"

/* QueryInterface answers. */
#define NMQ_S_OK 0
#define NMQ_E_NOINTERFACE ((int32_t)0x80004002u)

typedef struct InmqDLLCallback InmqDLLCallback;

typedef struct InmqDLLCallbackVtbl {
  /* Stores the interface in *object and answers NMQ_S_OK, or stores NULL
   * and answers NMQ_E_NOINTERFACE. The identifier is compared without
   * regard to case; the braces may be left out. */
  int32_t (*QueryInterface)(InmqDLLCallback *self, const char *iid, void **object);
  /* The host lives as long as the call of Execute; the counts are kept
   * only for symmetry. */
  uint32_t (*AddRef)(InmqDLLCallback *self);
  uint32_t (*Release)(InmqDLLCallback *self);
  /* Appends one line to the call's result list. */
  void (*AddResult)(InmqDLLCallback *self, const char *text);
  /* The address of the host's connection reference (NULL inside when the
   * call has no connection). */
  void **(*GetConnection)(InmqDLLCallback *self);
  /* The address of the host's application object reference. */
  void **(*GetApplication)(InmqDLLCallback *self);
} InmqDLLCallbackVtbl;

struct InmqDLLCallback {
  const InmqDLLCallbackVtbl *vtbl;
};

/* The plug-in's export "Execute": params are the parameter lines joined
 * with CR LF. */
typedef bool (*nmqPluginExecuteProc)(InmqDLLCallback *host, const char *params);

#ifdef __cplusplus
}
#endif

#endif
