#include "child.h"

#include <stdio.h>
#include <wchar.h>

void report_error(const char* name, const char* what, DWORD error) {
    fprintf(stderr, "%s: %s (error %lu)\n", name, what, (unsigned long)error);
    fflush(stderr);
}

BOOL append_arg(wchar_t* line, size_t capacity, const wchar_t* arg) {
    size_t n = wcslen(line);
    const BOOL plain = arg[0] != L'\0' && wcspbrk(arg, L" \t\"") == NULL;
#define PUT(ch)                            \
    do {                                   \
        if (n + 1 >= capacity) return FALSE; \
        line[n++] = (ch);                  \
    } while (0)
    if (n > 0) PUT(L' ');
    if (plain) {
        for (const wchar_t* p = arg; *p; ++p) PUT(*p);
    } else {
        /* Backslashes are doubled only before a quote, the closing one too. */
        PUT(L'"');
        size_t slashes = 0;
        for (const wchar_t* p = arg;; ++p) {
            if (*p == L'\\') {
                ++slashes;
                continue;
            }
            const BOOL quote_follows = *p == L'"' || *p == L'\0';
            for (size_t i = 0; i < (quote_follows ? 2 * slashes : slashes); ++i) PUT(L'\\');
            slashes = 0;
            if (*p == L'\0') break;
            if (*p == L'"') PUT(L'\\');
            PUT(*p);
        }
        PUT(L'"');
    }
#undef PUT
    line[n] = L'\0';
    return TRUE;
}

/* An inheritable copy of a standard handle, the null device for none. */
static HANDLE inheritable(HANDLE h) {
    HANDLE copy = NULL;
    if (h == NULL || h == INVALID_HANDLE_VALUE) {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
        copy = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, NULL);
        return copy == INVALID_HANDLE_VALUE ? NULL : copy;
    }
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return NULL;
    return copy;
}

DWORD start_child(const wchar_t* program, const wchar_t* command_line, HANDLE in, HANDLE out,
                  HANDLE err, DWORD flags, child* c) {
    DWORD error = 0;
    HANDLE handles[3] = {inheritable(in), inheritable(out), inheritable(err)};
    wchar_t* line = NULL;
    LPPROC_THREAD_ATTRIBUTE_LIST attributes = NULL;
    PROCESS_INFORMATION pi = {0};
    c->process = NULL;
    c->job = NULL;

    for (int i = 0; i < 3; ++i)
        if (handles[i] == NULL) error = GetLastError() ? GetLastError() : ERROR_INVALID_HANDLE;
    /* CreateProcessW may write into the command line. */
    const size_t length = wcslen(command_line) + 1;
    if (!error && (line = HeapAlloc(GetProcessHeap(), 0, length * sizeof *line)) == NULL)
        error = ERROR_OUTOFMEMORY;
    if (!error) wmemcpy(line, command_line, length);

    SIZE_T size = 0;
    InitializeProcThreadAttributeList(NULL, 1, 0, &size);
    if (!error && (attributes = HeapAlloc(GetProcessHeap(), 0, size)) == NULL) error = ERROR_OUTOFMEMORY;
    if (!error && !InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
        error = GetLastError();
        HeapFree(GetProcessHeap(), 0, attributes);
        attributes = NULL;
    }
    if (!error && !UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                             sizeof handles, NULL, NULL))
        error = GetLastError();

    if (!error) {
        c->job = CreateJobObjectW(NULL, NULL);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {0};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (c->job == NULL ||
            !SetInformationJobObject(c->job, JobObjectExtendedLimitInformation, &limits, sizeof limits))
            error = GetLastError();
    }

    if (!error) {
        STARTUPINFOEXW si = {0};
        si.StartupInfo.cb = sizeof si;
        si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
        si.StartupInfo.hStdInput = handles[0];
        si.StartupInfo.hStdOutput = handles[1];
        si.StartupInfo.hStdError = handles[2];
        si.lpAttributeList = attributes;
        /* Suspended until it is in the job, so that nothing it starts escapes. */
        if (!CreateProcessW(program, line, NULL, NULL, TRUE,
                            flags | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, NULL, NULL,
                            &si.StartupInfo, &pi))
            error = GetLastError();
    }
    if (!error && !AssignProcessToJobObject(c->job, pi.hProcess)) {
        /* A Windows without nested jobs refuses it inside the caller's job,
         * which then holds the child and ends it; outside one it is a fault. */
        BOOL in_job = FALSE;
        error = GetLastError();
        if (IsProcessInJob(GetCurrentProcess(), NULL, &in_job) && in_job) {
            CloseHandle(c->job);
            c->job = NULL;
            error = 0;
        } else {
            TerminateProcess(pi.hProcess, 1);
        }
    }
    if (!error && ResumeThread(pi.hThread) == (DWORD)-1) {
        error = GetLastError();
        TerminateProcess(pi.hProcess, 1);
    }

    if (pi.hThread) CloseHandle(pi.hThread);
    if (error) {
        if (pi.hProcess) CloseHandle(pi.hProcess);
        if (c->job) CloseHandle(c->job);
        c->job = NULL;
    } else {
        c->process = pi.hProcess;
    }
    if (attributes) {
        DeleteProcThreadAttributeList(attributes);
        HeapFree(GetProcessHeap(), 0, attributes);
    }
    if (line) HeapFree(GetProcessHeap(), 0, line);
    for (int i = 0; i < 3; ++i)
        if (handles[i]) CloseHandle(handles[i]);
    return error;
}

DWORD wait_child(child* c) {
    DWORD status = 1;
    WaitForSingleObject(c->process, INFINITE);
    if (!GetExitCodeProcess(c->process, &status)) status = 1;
    end_child(c);
    return status;
}

void end_child(child* c) {
    if (c->job) {
        TerminateJobObject(c->job, 1);
        CloseHandle(c->job);
    } else if (c->process) {
        TerminateProcess(c->process, 1);
    }
    if (c->process) CloseHandle(c->process);
    c->process = NULL;
    c->job = NULL;
}
