// Stands in for a GL driver library in the crash tests: its file name ends in
// "_dri.so", as a driver's does.

#include <cstdlib>

extern "C" {

// A real fault at an address the compiler cannot see is null, as a driver's would be.
void fakeDriverFault() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}
void fakeDriverAbort() { std::abort(); }

}
