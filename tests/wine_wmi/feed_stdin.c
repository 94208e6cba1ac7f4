/* Starts a shell the way the launcher does, for the harness under Wine:
 *   feed_stdin.exe TEXT_FILE PROGRAM [ARG...]
 * PROGRAM (a full Windows path, also the command line's first word) gets a
 * Windows pipe as its standard input and this program's standard output and
 * error; TEXT_FILE's bytes are written into the pipe, which is then closed.
 * Under Wine a Unix file or pipe as the shell's standard input gives no
 * output at all, hence a program of our own between. Waits for the shell
 * and exits with its status; 125 when the shell could not be given its
 * text (it is ended then), 126 when it could not be started. */
#include <stdio.h>
#include <wchar.h>

#include "child.h"

static const char name[] = "feed_stdin";

/* The file's bytes, or NULL. */
static char* read_text(const wchar_t* path, DWORD* size) {
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return NULL;
    LARGE_INTEGER length;
    char* text = NULL;
    DWORD got = 0;
    if (GetFileSizeEx(f, &length) && length.QuadPart < 64 * 1024 * 1024 &&
        (text = HeapAlloc(GetProcessHeap(), 0, (SIZE_T)length.QuadPart + 1)) != NULL &&
        (!ReadFile(f, text, (DWORD)length.QuadPart, &got, NULL) || got != (DWORD)length.QuadPart)) {
        HeapFree(GetProcessHeap(), 0, text);
        text = NULL;
    }
    CloseHandle(f);
    *size = got;
    return text;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: feed_stdin.exe TEXT_FILE PROGRAM [ARG...]\n");
        return 2;
    }
    DWORD size = 0;
    char* text = read_text(argv[1], &size);
    if (text == NULL) {
        report_error(name, "cannot read the text file", GetLastError());
        return 126;
    }
    static wchar_t line[32768];
    for (int i = 2; i < argc; ++i) {
        if (!append_arg(line, sizeof line / sizeof *line, argv[i])) {
            fprintf(stderr, "%s: the command line is too long\n", name);
            return 126;
        }
    }

    /* Only the reading end is the shell's; the writing end stays ours, so
     * that closing it is the end of the shell's input. */
    HANDLE read_end, write_end;
    if (!CreatePipe(&read_end, &write_end, NULL, 0)) {
        report_error(name, "cannot create the pipe", GetLastError());
        return 126;
    }
    child shell;
    DWORD error = start_child(argv[2], line, read_end, GetStdHandle(STD_OUTPUT_HANDLE),
                              GetStdHandle(STD_ERROR_HANDLE), CREATE_NO_WINDOW, &shell);
    CloseHandle(read_end);
    if (error) {
        CloseHandle(write_end);
        report_error(name, "cannot start the shell", error);
        return 126;
    }

    DWORD done = 0;
    while (done < size) {
        DWORD n = 0;
        if (!WriteFile(write_end, text + done, size - done, &n, NULL)) break;
        done += n;
    }
    error = done < size ? GetLastError() : 0;
    CloseHandle(write_end);
    if (error) {
        end_child(&shell);
        report_error(name, "the shell did not take its whole standard input", error);
        return 125;
    }
    return (int)wait_child(&shell);
}
