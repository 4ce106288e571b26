// Whether the test binary runs under AddressSanitizer, which installs its own
// handlers for SIGSEGV, SIGBUS and SIGFPE and reports a fault itself instead
// of letting the process die by the signal: tests of our own signal handling
// skip there (the normal build runs them).
#pragma once

namespace talvane::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

} // namespace talvane::testing
