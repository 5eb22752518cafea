#pragma once

// The coroutine library types under one name: the standard header where the library has it,
// the experimental one of older libraries (the browser build's libc++ 13) otherwise.

#if __has_include(<coroutine>)
#include <coroutine>
namespace barn::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace barn::coro
#else
#include <experimental/coroutine>
namespace barn::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace barn::coro
#endif
