// A program that imports the random source the way the program once did,
// statically: the import check must refuse it.
#include <windows.h>
#include <ntsecapi.h>

int main() {
    unsigned char b = 0;
    return RtlGenRandom(&b, 1) ? 0 : 1;
}
