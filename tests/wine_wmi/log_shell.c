/* The prefix's powershell.exe, where the launcher looks for the shell: it
 * notes how it was started, then hands over to the real shell beside it
 * (pwsh.exe in the same folder) with the same arguments and its own three
 * standard handles, waits, and exits with the shell's status (126 when the
 * shell could not be started). The note is one JSON line appended to
 * launches.jsonl beside it:
 *   {"commandLine": "...", "stdinType": "pipe", "env": ["NAME", ...]}
 * the command line exactly as this process got it, the type of its standard
 * input (pipe, disk, char, unknown or none) and the names in its
 * environment. */
#include <stdio.h>
#include <wchar.h>

#include "child.h"

static const char name[] = "log_shell";

typedef struct {
    wchar_t* text;
    size_t length, capacity;
} buffer;

static BOOL put(buffer* b, const wchar_t* s, size_t n) {
    if (b->length + n + 1 > b->capacity) {
        size_t capacity = (b->length + n + 1) * 2;
        wchar_t* text = b->text ? HeapReAlloc(GetProcessHeap(), 0, b->text, capacity * sizeof *text)
                                : HeapAlloc(GetProcessHeap(), 0, capacity * sizeof *text);
        if (text == NULL) return FALSE;
        b->text = text;
        b->capacity = capacity;
    }
    wmemcpy(b->text + b->length, s, n);
    b->length += n;
    b->text[b->length] = L'\0';
    return TRUE;
}

static BOOL put_text(buffer* b, const wchar_t* s) { return put(b, s, wcslen(s)); }

static BOOL put_json_text(buffer* b, const wchar_t* s, size_t n) {
    BOOL ok = put(b, L"\"", 1);
    for (size_t i = 0; ok && i < n; ++i) {
        wchar_t escaped[8];
        if (s[i] == L'"' || s[i] == L'\\') {
            escaped[0] = L'\\';
            escaped[1] = s[i];
            ok = put(b, escaped, 2);
        } else if (s[i] < 0x20) {
            swprintf(escaped, 8, L"\\u%04x", (unsigned)s[i]);
            ok = put(b, escaped, 6);
        } else {
            ok = put(b, s + i, 1);
        }
    }
    return ok && put(b, L"\"", 1);
}

static const wchar_t* stdin_type(void) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == NULL || in == INVALID_HANDLE_VALUE) return L"none";
    switch (GetFileType(in)) {
    case FILE_TYPE_PIPE: return L"pipe";
    case FILE_TYPE_DISK: return L"disk";
    case FILE_TYPE_CHAR: return L"char";
    default: return L"unknown";
    }
}

static BOOL note_launch(const wchar_t* folder) {
    buffer b = {0};
    const wchar_t* command_line = GetCommandLineW();
    BOOL ok = put_text(&b, L"{\"commandLine\": ") &&
              put_json_text(&b, command_line, wcslen(command_line)) &&
              put_text(&b, L", \"stdinType\": \"") && put_text(&b, stdin_type()) &&
              put_text(&b, L"\", \"env\": [");
    wchar_t* block = GetEnvironmentStringsW();
    BOOL first = TRUE;
    for (const wchar_t* entry = block; ok && entry && *entry; entry += wcslen(entry) + 1) {
        /* Windows keeps per-drive folders in entries such as "=C:=C:\dir". */
        const wchar_t* eq = wcschr(entry + 1, L'=');
        size_t n = eq ? (size_t)(eq - entry) : wcslen(entry);
        ok = (first || put_text(&b, L", ")) && put_json_text(&b, entry, n);
        first = FALSE;
    }
    if (block) FreeEnvironmentStringsW(block);
    ok = ok && put_text(&b, L"]}\n");

    wchar_t path[MAX_PATH + 32];
    swprintf(path, sizeof path / sizeof *path, L"%ls\\launches.jsonl", folder);
    HANDLE log = ok ? CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, NULL, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, NULL)
                    : INVALID_HANDLE_VALUE;
    ok = log != INVALID_HANDLE_VALUE;
    if (ok) {
        int size = WideCharToMultiByte(CP_UTF8, 0, b.text, (int)b.length, NULL, 0, NULL, NULL);
        char* bytes = size > 0 ? HeapAlloc(GetProcessHeap(), 0, size) : NULL;
        DWORD written = 0;
        ok = bytes && WideCharToMultiByte(CP_UTF8, 0, b.text, (int)b.length, bytes, size, NULL, NULL) == size &&
             WriteFile(log, bytes, size, &written, NULL) && written == (DWORD)size;
        if (bytes) HeapFree(GetProcessHeap(), 0, bytes);
        CloseHandle(log);
    }
    if (b.text) HeapFree(GetProcessHeap(), 0, b.text);
    return ok;
}

/* The command line after its first word, which ends at the first blank or,
 * begun with a quote, at the next quote (no escapes in a program name). */
static const wchar_t* arguments_part(const wchar_t* line) {
    if (*line == L'"') {
        const wchar_t* end = wcschr(line + 1, L'"');
        return end ? end + 1 : line + wcslen(line);
    }
    return line + wcscspn(line, L" \t");
}

int wmain(void) {
    wchar_t folder[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, folder, MAX_PATH);
    wchar_t* slash = n > 0 && n < MAX_PATH ? wcsrchr(folder, L'\\') : NULL;
    if (slash == NULL) {
        report_error(name, "cannot find its own folder", GetLastError());
        return 126;
    }
    *slash = L'\0';
    /* A launch that cannot be noted is still handed over: the check then
     * finds no note. */
    if (!note_launch(folder)) report_error(name, "cannot note the launch", GetLastError());

    static wchar_t shell[MAX_PATH + 16], line[32768 + MAX_PATH + 16];
    swprintf(shell, sizeof shell / sizeof *shell, L"%ls\\pwsh.exe", folder);
    const wchar_t* rest = arguments_part(GetCommandLineW());
    line[0] = L'\0';
    if (!append_arg(line, sizeof line / sizeof *line, shell) ||
        wcslen(line) + wcslen(rest) + 1 > sizeof line / sizeof *line) {
        fprintf(stderr, "%s: the command line is too long\n", name);
        return 126;
    }
    wcscat(line, rest);

    child real;
    DWORD error = start_child(shell, line, GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
                              GetStdHandle(STD_ERROR_HANDLE), 0, &real);
    if (error) {
        report_error(name, "cannot start the shell", error);
        return 126;
    }
    return (int)wait_child(&real);
}
