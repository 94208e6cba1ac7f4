/* A thin wminet_utils.dll for the harness's Wine prefix: every function that
 * the .NET WMI client (System.Management) looks up here passes its call on to
 * the matching interface of Wine's own WMI, so every figure the collector
 * reads still comes from Wine. The exports keep the names the client asks
 * for (wminet_utils.def maps them); the functions here carry a prefix,
 * because some of those names (GetErrorInfo) are Windows API names too.
 *
 * The client hands each object method the interface's vtable slot as its
 * first argument; the slot is implied by the method named, so it is unused.
 * Wine's WMI objects live in the caller's process: there is no proxy whose
 * security could be set, so "no proxy" counts as success when the client
 * asks for it. One answer is changed, an object path Wine writes malformed
 * (see vlGet); no property value is. */
#define COBJMACROS
#include <windows.h>
#include <objidl.h>
#include <oleauto.h>
#include <wbemcli.h>
#include <wmiutils.h>

/* Wine's object path parser (wmiutils), whose identifiers MinGW declares
 * but does not define. */
static const CLSID pathParserClass = {
    0xcf4cc405, 0xe2c5, 0x4ddd, {0xb3, 0xce, 0x5e, 0x75, 0x82, 0xd8, 0xc9, 0xfa}};
static const IID pathParserInterface = {
    0x3bc15af2, 0x736c, 0x477e, {0x9e, 0x51, 0x23, 0x8a, 0xf8, 0x66, 0x7d, 0xcc}};

/* ---- security: nothing to impersonate or bless in-process ---- */

HRESULT WINAPI vlResetSecurity(HANDLE token) {
    (void)token;
    /* Nothing to undo: vlSetSecurity leaves the thread's identity alone and hands out a null
       token. */
    return S_OK;
}

HRESULT WINAPI vlSetSecurity(BOOL* needToReset, HANDLE* token) {
    /* FALSE tells the caller that no thread token was replaced, so no reset is owed. Both outputs
       are optional and are written when supplied. */
    if (needToReset != NULL) *needToReset = FALSE;
    if (token != NULL) *token = NULL;
    return S_OK;
}

/* Shared by the exported bless functions, the enumerator functions and the connection. The levels
   arrive as impersonation, then authentication, but CoSetProxyBlanket takes authentication first,
   so the order is swapped in the call. */
static HRESULT bless(IUnknown* object, LONG impersonation, LONG authentication) {
    if (object == NULL) return E_INVALIDARG;
    HRESULT hr = CoSetProxyBlanket(object, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, NULL,
                                   (DWORD)authentication, (DWORD)impersonation, NULL, EOAC_NONE);
    /* E_NOINTERFACE is the answer for an object that is not a proxy. Other failures go back
       unchanged, and callers treat them as a failed operation. */
    return hr == E_NOINTERFACE ? S_OK : hr;
}

HRESULT WINAPI vlBlessIWbemServices(IWbemServices* services, BSTR user, BSTR password,
                                    BSTR authority, LONG impersonation, LONG authentication) {
    (void)user;
    (void)password;
    (void)authority;
    /* The user, password and authority have no effect here; bless passes no identity to COM, and
       credentials matter only in vlConnectServerWmi. */
    return bless((IUnknown*)services, impersonation, authentication);
}

HRESULT WINAPI vlBlessIWbemServicesObject(IUnknown* object, BSTR user, BSTR password,
                                          BSTR authority, LONG impersonation, LONG authentication) {
    (void)user;
    (void)password;
    (void)authority;
    return bless(object, impersonation, authentication);
}

/* ---- IWbemClassObject ---- */

HRESULT WINAPI vlGetQualifierSet(int slot, IWbemClassObject* object, IWbemQualifierSet** set) {
    (void)slot;
    /* The returned set carries its own reference, which the caller releases apart from the object. */
    return IWbemClassObject_GetQualifierSet(object, set);
}

/* WMI property names ignore case, so "__path" must match as well. A null name counts as no path,
   which keeps _wcsicmp from being called with it. */
static BOOL isObjectPath(LPCWSTR name) {
    return name != NULL && (_wcsicmp(name, L"__PATH") == 0 || _wcsicmp(name, L"__RELPATH") == 0);
}

static BOOL parsablePath(LPCWSTR text) {
    IWbemPath* parser = NULL;
    if (FAILED(CoCreateInstance(&pathParserClass, NULL, CLSCTX_INPROC_SERVER, &pathParserInterface,
                                (void**)&parser))) {
        /* Without a parser the path is let through, so vlGet then returns Wine's answer as it
           stands. This also happens when COM is not initialized on the calling thread. */
        return TRUE; /* nothing to judge it with */
    }
    /* The accept-all mode takes relative and absolute paths alike, so one check serves both
       __RELPATH and __PATH. */
    HRESULT hr = IWbemPath_SetText(parser, WBEMPATH_CREATE_ACCEPT_ALL, text);
    IWbemPath_Release(parser);
    return SUCCEEDED(hr);
}

/* Wine writes the path of an instance whose keys are references without
 * escaping the inner quotes (Win32_LogicalDiskToPartition.Antecedent="\\VM\
 * ROOT\CIMV2:Win32_DiskPartition.DeviceId="Disk #0, Partition #0"",...), a
 * path its own parser refuses; the client then loses the whole instance.
 * Such a path is answered as none (null), as WMI answers for objects
 * without a path; every property keeps Wine's value. */
HRESULT WINAPI vlGet(int slot, IWbemClassObject* object, LPCWSTR name, LONG flags, VARIANT* value,
                     CIMTYPE* type, LONG* flavor) {
    (void)slot;
    HRESULT hr = IWbemClassObject_Get(object, name, flags, value, type, flavor);
    /* The order of the tests matters: the variant is meaningful only after success, the caller may
       pass no variant, and V_BSTR may be read only once the type is known to be VT_BSTR. Other
       properties never reach the parser. */
    if (SUCCEEDED(hr) && isObjectPath(name) && value != NULL && V_VT(value) == VT_BSTR &&
        !parsablePath(V_BSTR(value))) {
        /* VariantClear frees the string and leaves VT_EMPTY, so the type is set to VT_NULL
           afterwards. The success code, CIM type and flavor stay as Wine gave them. */
        VariantClear(value);
        V_VT(value) = VT_NULL;
    }
    return hr;
}

HRESULT WINAPI vlPut(int slot, IWbemClassObject* object, LPCWSTR name, LONG flags, VARIANT* value,
                     CIMTYPE type) {
    (void)slot;
    return IWbemClassObject_Put(object, name, flags, value, type);
}

HRESULT WINAPI vlDelete(int slot, IWbemClassObject* object, LPCWSTR name) {
    (void)slot;
    return IWbemClassObject_Delete(object, name);
}

HRESULT WINAPI vlGetNames(int slot, IWbemClassObject* object, LPCWSTR qualifierName, LONG flags,
                          VARIANT* qualifierValue, SAFEARRAY** names) {
    (void)slot;
    /* On success the caller owns the array and destroys it with SafeArrayDestroy. */
    return IWbemClassObject_GetNames(object, qualifierName, flags, qualifierValue, names);
}

/* Starts or restarts the walk that vlNext continues. The position is kept in the object itself, so
   two walks over the same object would disturb each other; a second reader needs a vlClone copy. */
HRESULT WINAPI vlBeginEnumeration(int slot, IWbemClassObject* object, LONG flags) {
    (void)slot;
    return IWbemClassObject_BeginEnumeration(object, flags);
}

HRESULT WINAPI vlNext(int slot, IWbemClassObject* object, LONG flags, BSTR* name, VARIANT* value,
                      CIMTYPE* type, LONG* flavor) {
    (void)slot;
    /* The end of the walk is reported as WBEM_S_NO_MORE_DATA, a success code, so callers must
       compare the result and not merely test for failure. Path values met here are not checked as
       they are in vlGet. */
    return IWbemClassObject_Next(object, flags, name, value, type, flavor);
}

HRESULT WINAPI vlEndEnumeration(int slot, IWbemClassObject* object) {
    (void)slot;
    return IWbemClassObject_EndEnumeration(object);
}

HRESULT WINAPI vlGetPropertyQualifierSet(int slot, IWbemClassObject* object, LPCWSTR property,
                                         IWbemQualifierSet** set) {
    (void)slot;
    /* These are the qualifiers of one property, whereas vlGetQualifierSet returns those of the
       whole class or instance. */
    return IWbemClassObject_GetPropertyQualifierSet(object, property, set);
}

HRESULT WINAPI vlClone(int slot, IWbemClassObject* object, IWbemClassObject** copy) {
    (void)slot;
    /* The copy is a separate object with its own reference; later changes to one do not show in
       the other. */
    return IWbemClassObject_Clone(object, copy);
}

HRESULT WINAPI vlGetObjectText(int slot, IWbemClassObject* object, LONG flags, BSTR* text) {
    (void)slot;
    /* The text is a new BSTR that the caller frees with SysFreeString. */
    return IWbemClassObject_GetObjectText(object, flags, text);
}

HRESULT WINAPI vlSpawnDerivedClass(int slot, IWbemClassObject* object, LONG flags,
                                   IWbemClassObject** derived) {
    (void)slot;
    /* Makes a subclass of the class in object, while vlSpawnInstance makes an instance of it.
       Neither result is stored in WMI until it is passed to vlPutClassWmi or vlPutInstanceWmi. */
    return IWbemClassObject_SpawnDerivedClass(object, flags, derived);
}

HRESULT WINAPI vlSpawnInstance(int slot, IWbemClassObject* object, LONG flags,
                               IWbemClassObject** instance) {
    (void)slot;
    return IWbemClassObject_SpawnInstance(object, flags, instance);
}

HRESULT WINAPI vlCompareTo(int slot, IWbemClassObject* object, LONG flags, IWbemClassObject* other) {
    (void)slot;
    /* Equal and different objects both give success codes (WBEM_S_SAME and WBEM_S_DIFFERENT), so
       the exact value must reach the client. */
    return IWbemClassObject_CompareTo(object, flags, other);
}

HRESULT WINAPI vlGetPropertyOrigin(int slot, IWbemClassObject* object, LPCWSTR name,
                                   BSTR* className) {
    (void)slot;
    return IWbemClassObject_GetPropertyOrigin(object, name, className);
}

HRESULT WINAPI vlInheritsFrom(int slot, IWbemClassObject* object, LPCWSTR ancestor) {
    (void)slot;
    /* The answer is in the success code: WBEM_S_NO_ERROR for a descendant, WBEM_S_FALSE for a
       class that is not one. Reducing it to succeeded or failed would lose it. */
    return IWbemClassObject_InheritsFrom(object, ancestor);
}

HRESULT WINAPI vlGetMethod(int slot, IWbemClassObject* object, LPCWSTR name, LONG flags,
                           IWbemClassObject** in, IWbemClassObject** out) {
    (void)slot;
    /* The outputs are objects describing the parameters. A method without input or output
       parameters yields null for that side, which is not an error. */
    return IWbemClassObject_GetMethod(object, name, flags, in, out);
}

HRESULT WINAPI vlPutMethod(int slot, IWbemClassObject* object, LPCWSTR name, LONG flags,
                           IWbemClassObject* in, IWbemClassObject* out) {
    (void)slot;
    return IWbemClassObject_PutMethod(object, name, flags, in, out);
}

HRESULT WINAPI vlDeleteMethod(int slot, IWbemClassObject* object, LPCWSTR name) {
    (void)slot;
    return IWbemClassObject_DeleteMethod(object, name);
}

HRESULT WINAPI vlBeginMethodEnumeration(int slot, IWbemClassObject* object, LONG flags) {
    (void)slot;
    /* Methods have a walk of their own, begun here, advanced by vlNextMethod and closed by
       vlEndMethodEnumeration, in the same order as the property functions. */
    return IWbemClassObject_BeginMethodEnumeration(object, flags);
}

HRESULT WINAPI vlNextMethod(int slot, IWbemClassObject* object, LONG flags, BSTR* name,
                            IWbemClassObject** in, IWbemClassObject** out) {
    (void)slot;
    /* As with vlNext, the end comes as the success code WBEM_S_NO_MORE_DATA. The name and both
       parameter objects belong to the caller. */
    return IWbemClassObject_NextMethod(object, flags, name, in, out);
}

HRESULT WINAPI vlEndMethodEnumeration(int slot, IWbemClassObject* object) {
    (void)slot;
    return IWbemClassObject_EndMethodEnumeration(object);
}

HRESULT WINAPI vlGetMethodQualifierSet(int slot, IWbemClassObject* object, LPCWSTR method,
                                       IWbemQualifierSet** set) {
    (void)slot;
    return IWbemClassObject_GetMethodQualifierSet(object, method, set);
}

HRESULT WINAPI vlGetMethodOrigin(int slot, IWbemClassObject* object, LPCWSTR method,
                                 BSTR* className) {
    (void)slot;
    /* Gives the class that declared the method, which may be an ancestor of the object's class, as
       a BSTR the caller frees. */
    return IWbemClassObject_GetMethodOrigin(object, method, className);
}

/* ---- IWbemObjectAccess, reached from the class object ---- */

HRESULT WINAPI vlGetPropertyHandle(int slot, IWbemClassObject* object, LPCWSTR name, CIMTYPE* type,
                                   LONG* handle) {
    (void)slot;
    IWbemObjectAccess* access = NULL;
    /* Handle-based access is a second interface of the same object, so it is asked for on the
       object instead of being expected from the client. The query adds a reference that must be
       released below. */
    HRESULT hr = IWbemClassObject_QueryInterface(object, &IID_IWbemObjectAccess, (void**)&access);
    if (FAILED(hr)) return hr;
    hr = IWbemObjectAccess_GetPropertyHandle(access, name, type, handle);
    /* Released whether or not the lookup worked. The handle is a plain number, which the client
       later gives to vlWritePropertyValue; that function queries the interface again. */
    IWbemObjectAccess_Release(access);
    return hr;
}

HRESULT WINAPI vlWritePropertyValue(int slot, IWbemClassObject* object, LONG handle, LONG byteCount,
                                    LPCWSTR text) {
    (void)slot;
    IWbemObjectAccess* access = NULL;
    HRESULT hr = IWbemClassObject_QueryInterface(object, &IID_IWbemObjectAccess, (void**)&access);
    if (FAILED(hr)) return hr;
    /* The count is in bytes although the text is made of wide characters: "abc" with its
       terminator is 4 characters and 8 bytes. The cast only fits the untyped buffer of the
       interface, and nothing is converted. */
    hr = IWbemObjectAccess_WritePropertyValue(access, handle, byteCount, (const byte*)text);
    IWbemObjectAccess_Release(access);
    return hr;
}

/* ---- IWbemQualifierSet ---- */

HRESULT WINAPI vlQualifierSet_Get(int slot, IWbemQualifierSet* set, LPCWSTR name, LONG flags,
                                  VARIANT* value, LONG* flavor) {
    (void)slot;
    /* No path check is needed here as in vlGet, because qualifiers describe a class or property
       and hold no instance path. */
    return IWbemQualifierSet_Get(set, name, flags, value, flavor);
}

HRESULT WINAPI vlQualifierSet_Put(int slot, IWbemQualifierSet* set, LPCWSTR name, VARIANT* value,
                                  LONG flavor) {
    (void)slot;
    /* The flavor says how the qualifier spreads to derived classes and instances and whether those
       may override it. */
    return IWbemQualifierSet_Put(set, name, value, flavor);
}

HRESULT WINAPI vlQualifierSet_Delete(int slot, IWbemQualifierSet* set, LPCWSTR name) {
    (void)slot;
    return IWbemQualifierSet_Delete(set, name);
}

HRESULT WINAPI vlQualifierSet_GetNames(int slot, IWbemQualifierSet* set, LONG flags,
                                       SAFEARRAY** names) {
    (void)slot;
    return IWbemQualifierSet_GetNames(set, flags, names);
}

HRESULT WINAPI vlQualifierSet_BeginEnumeration(int slot, IWbemQualifierSet* set, LONG flags) {
    (void)slot;
    /* The set keeps this position, apart from the property and method walks of the object it came
       from. */
    return IWbemQualifierSet_BeginEnumeration(set, flags);
}

HRESULT WINAPI vlQualifierSet_Next(int slot, IWbemQualifierSet* set, LONG flags, BSTR* name,
                                   VARIANT* value, LONG* flavor) {
    (void)slot;
    /* Passes WBEM_S_NO_MORE_DATA on at the end, as vlNext does; the name and value are the
       caller's to free. */
    return IWbemQualifierSet_Next(set, flags, name, value, flavor);
}

HRESULT WINAPI vlQualifierSet_EndEnumeration(int slot, IWbemQualifierSet* set) {
    (void)slot;
    return IWbemQualifierSet_EndEnumeration(set);
}

/* ---- COM apartments and stubs ---- */

HRESULT WINAPI vlGetCurrentApartmentType(int slot, IComThreadingInfo* info, APTTYPE* type) {
    (void)slot;
    /* The answer concerns the apartment of the calling thread, so the same info object can give
       different answers on different threads. */
    return IComThreadingInfo_GetCurrentApartmentType(info, type);
}

/* Empty, but it must stay exported because the client looks the name up. */
void WINAPI vlVerifyClientKey(void) {}

/* Event sinks are called in-process here: the sink itself serves as its
 * stub. */
HRESULT WINAPI vlGetDemultiplexedStub(IUnknown* object, BOOL isLocal, IUnknown** stub) {
    (void)isLocal;
    if (object == NULL || stub == NULL) return E_POINTER;
    /* The caller will release the stub as a reference of its own. Without this extra one, that
       release could destroy a sink still in use. */
    IUnknown_AddRef(object);
    *stub = object;
    return S_OK;
}

/* ---- IWbemServices, IEnumWbemClassObject and IWbemLocator ---- */

/* The client blesses every enumerator it is handed; done here, in one
 * place. */
static HRESULT blessedEnum(HRESULT hr, IEnumWbemClassObject** items, LONG impersonation,
                           LONG authentication) {
    /* A failed call, or one that gave no enumerator, has nothing to bless, and its result is
       returned unchanged. */
    if (FAILED(hr) || items == NULL || *items == NULL) return hr;
    HRESULT blessed = bless((IUnknown*)*items, impersonation, authentication);
    if (FAILED(blessed)) {
        /* The client treats a failure as "no enumerator" and would not release one, so it is
           dropped here. Clearing the pointer keeps a dangling one from being used, and the bless
           error replaces the earlier success. */
        IEnumWbemClassObject_Release(*items);
        *items = NULL;
        return blessed;
    }
    /* The original result is returned instead of S_OK, so informative success codes survive. */
    return hr;
}

HRESULT WINAPI vlCreateInstanceEnumWmi(BSTR filter, LONG flags, IWbemContext* context,
                                       IEnumWbemClassObject** items, LONG impersonation,
                                       LONG authentication, IWbemServices* services, BSTR user,
                                       BSTR password, BSTR authority) {
    (void)user;
    (void)password;
    (void)authority;
    /* The services pointer comes late in the argument list but is checked first, because the call
       macro below reads its vtable. The other functions that take one do the same. */
    if (services == NULL) return E_INVALIDARG;
    HRESULT hr = IWbemServices_CreateInstanceEnum(services, filter, flags, context, items);
    return blessedEnum(hr, items, impersonation, authentication);
}

HRESULT WINAPI vlCreateClassEnumWmi(BSTR superclass, LONG flags, IWbemContext* context,
                                    IEnumWbemClassObject** items, LONG impersonation,
                                    LONG authentication, IWbemServices* services, BSTR user,
                                    BSTR password, BSTR authority) {
    (void)user;
    (void)password;
    (void)authority;
    if (services == NULL) return E_INVALIDARG;
    HRESULT hr = IWbemServices_CreateClassEnum(services, superclass, flags, context, items);
    /* The enumerator yields class definitions here, not instances, but needs the same blessing. */
    return blessedEnum(hr, items, impersonation, authentication);
}

HRESULT WINAPI vlExecQueryWmi(BSTR language, BSTR query, LONG flags, IWbemContext* context,
                              IEnumWbemClassObject** items, LONG impersonation,
                              LONG authentication, IWbemServices* services, BSTR user,
                              BSTR password, BSTR authority) {
    (void)user;
    (void)password;
    (void)authority;
    if (services == NULL) return E_INVALIDARG;
    /* With WBEM_FLAG_RETURN_IMMEDIATELY in flags, success means only that the query was accepted;
       its errors may first appear when the enumerator is read. */
    HRESULT hr = IWbemServices_ExecQuery(services, language, query, flags, context, items);
    return blessedEnum(hr, items, impersonation, authentication);
}

HRESULT WINAPI vlExecNotificationQueryWmi(BSTR language, BSTR query, LONG flags,
                                          IWbemContext* context, IEnumWbemClassObject** items,
                                          LONG impersonation, LONG authentication,
                                          IWbemServices* services, BSTR user, BSTR password,
                                          BSTR authority) {
    (void)user;
    (void)password;
    (void)authority;
    if (services == NULL) return E_INVALIDARG;
    HRESULT hr =
        IWbemServices_ExecNotificationQuery(services, language, query, flags, context, items);
    /* This enumerator delivers events as they occur, so reading it can block until one arrives or
       the reader's timeout passes. */
    return blessedEnum(hr, items, impersonation, authentication);
}

HRESULT WINAPI vlPutInstanceWmi(IWbemClassObject* instance, LONG flags, IWbemContext* context,
                                IWbemCallResult** callResult, LONG impersonation,
                                LONG authentication, IWbemServices* services, BSTR user,
                                BSTR password, BSTR authority) {
    (void)impersonation;
    (void)authentication;
    (void)user;
    (void)password;
    (void)authority;
    if (services == NULL) return E_INVALIDARG;
    /* No enumerator comes back, so there is nothing to bless and the two levels go unused. A call
       result, when requested, is handed over as Wine made it. */
    return IWbemServices_PutInstance(services, instance, flags, context, callResult);
}

HRESULT WINAPI vlPutClassWmi(IWbemClassObject* object, LONG flags, IWbemContext* context,
                             IWbemCallResult** callResult, LONG impersonation, LONG authentication,
                             IWbemServices* services, BSTR user, BSTR password, BSTR authority) {
    (void)impersonation;
    (void)authentication;
    (void)user;
    (void)password;
    (void)authority;
    if (services == NULL) return E_INVALIDARG;
    /* Stores a class definition, such as one made with vlSpawnDerivedClass; instances go through
       vlPutInstanceWmi. */
    return IWbemServices_PutClass(services, object, flags, context, callResult);
}

HRESULT WINAPI vlCloneEnumWbemClassObject(IEnumWbemClassObject** copy, LONG impersonation,
                                          LONG authentication, IEnumWbemClassObject* items,
                                          BSTR user, BSTR password, BSTR authority) {
    (void)user;
    (void)password;
    (void)authority;
    if (items == NULL) return E_INVALIDARG;
    /* The first parameter is the output and items is the source. The copy is an object of its own,
       so it is blessed separately even if the source was blessed before. */
    HRESULT hr = IEnumWbemClassObject_Clone(items, copy);
    return blessedEnum(hr, copy, impersonation, authentication);
}

HRESULT WINAPI vlConnectServerWmi(BSTR resource, BSTR user, BSTR password, BSTR locale,
                                  LONG securityFlags, BSTR authority, IWbemContext* context,
                                  IWbemServices** services, LONG impersonation,
                                  LONG authentication) {
    /* The output is cleared before anything can fail, so the early return after a failed locator
       leaves null and not an old pointer. */
    if (services == NULL) return E_POINTER;
    *services = NULL;
    IWbemLocator* locator = NULL;
    HRESULT hr = CoCreateInstance(&CLSID_WbemLocator, NULL, CLSCTX_INPROC_SERVER,
                                  &IID_IWbemLocator, (void**)&locator);
    if (FAILED(hr)) return hr;
    /* The one place where the credentials, locale and authority are handed on to WMI. */
    hr = IWbemLocator_ConnectServer(locator, resource, user, password, locale, securityFlags,
                                    authority, context, services);
    /* The locator serves just to open the connection; the services object holds its own reference
       and lives on without it. */
    IWbemLocator_Release(locator);
    if (FAILED(hr)) return hr;
    HRESULT blessed = bless((IUnknown*)*services, impersonation, authentication);
    if (FAILED(blessed)) {
        /* Mirrors blessedEnum: a connection that cannot be blessed is released and cleared, and
           the caller gets the bless error. */
        IWbemServices_Release(*services);
        *services = NULL;
        return blessed;
    }
    return hr;
}

/* ---- errors and start ---- */

/* The WMI error object of the thread's last failed call, when there is
 * one. */
IWbemClassObject* WINAPI vlGetErrorInfo(void) {
    IErrorInfo* info = NULL;
    /* GetErrorInfo takes the error object away from the thread, so a second call finds none. Ask
       right after the failing call, before other COM calls replace it. */
    if (GetErrorInfo(0, &info) != S_OK || info == NULL) return NULL;
    IWbemClassObject* error = NULL;
    /* Errors set by other components lack this interface; they are reported as no WMI error, and
       the thread no longer holds them either. */
    if (FAILED(IErrorInfo_QueryInterface(info, &IID_IWbemClassObject, (void**)&error))) {
        error = NULL;
    }
    /* Releases the general interface only; on success the query added the reference that the
       caller now owns. */
    IErrorInfo_Release(info);
    return error;
}

HRESULT WINAPI vlInitialize(BOOL allowManagementObjectQueries) {
    (void)allowManagementObjectQueries;
    /* There is no state to set up. COM is not initialized here either, so the calling thread must
       have done that before vlConnectServerWmi creates the locator. */
    return S_OK;
}
