#pragma once
#include <cstdio>
#include <cstdlib>

// Checks of the engine's own bookkeeping (handles, rosters, where a body rests). They are on in
// the sanitizer builds (THISTLEDOWN_INVARIANTS), so a broken invariant stops the run where it
// broke rather than showing up frames later somewhere else; release builds compile them out.
#ifdef THISTLEDOWN_INVARIANTS
#define TD_INVARIANT(cond, what) ((cond) ? (void)0 : ::td::InvariantBroken(#cond, what, __FILE__, __LINE__))
#else
#define TD_INVARIANT(cond, what) ((void)sizeof((cond) ? 1 : 0))
#endif

namespace td {

#ifdef THISTLEDOWN_INVARIANTS
inline constexpr bool kCheckInvariants = true;
#else
inline constexpr bool kCheckInvariants = false;
#endif

[[noreturn]] inline void InvariantBroken(const char* cond, const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s (%s)\n", file, line, what, cond);
  std::abort();
}

}  // namespace td
