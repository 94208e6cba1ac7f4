/* How the harness's own Windows programs (feed_stdin.c, log_shell.c) start
 * the shell: by full path, inheriting only the three standard handles given,
 * in a job that ends it and everything it starts once this process ends, on
 * any path (a kill from outside too: Wine closes the dead process's handles,
 * and with the last one the job ends). */
#pragma once

#include <windows.h>

typedef struct {
    HANDLE process;
    HANDLE job;
} child;

/* Appends arg to line (capacity in characters, NUL included) quoted as
 * Windows programs split their command line; FALSE when it does not fit. */
BOOL append_arg(wchar_t* line, size_t capacity, const wchar_t* arg);

/* Starts program with the whole command line (its first word included) and
 * in, out and err as its standard handles; the handles need not be
 * inheritable. flags are added to CreateProcessW's. 0 or the error code. */
DWORD start_child(const wchar_t* program, const wchar_t* command_line, HANDLE in, HANDLE out,
                  HANDLE err, DWORD flags, child* c);

/* Waits for the child's end and gives its exit status. */
DWORD wait_child(child* c);

/* Ends the child and whatever it started. */
void end_child(child* c);

/* "name: what failed (error N)" on standard error. */
void report_error(const char* name, const char* what, DWORD error);
