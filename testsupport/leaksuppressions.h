#pragma once

// Read by LeakSanitizer in the sanitizer build: what libraries keep for the life of the
// process. On a real X server Qt talks to D-Bus, whose library keeps a buffer; OpenSSL keeps
// its global tables once a TLS connection was made. Include from exactly one file of each
// program (a test binary's main.cpp gets it through testmain.h).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libcrypto.so\n"
           "leak:libssl.so\n";
}
