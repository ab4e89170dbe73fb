#pragma once
// Whether malloc is a sanitizer's own allocator rather than the C library's.
// That allocator keeps freed blocks in quarantine and maps large ones apart,
// so memory freed at a heap's top is not handed to the next allocations.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizerAllocator = true;
#else
inline constexpr bool kSanitizerAllocator = false;
#endif
#else
inline constexpr bool kSanitizerAllocator = false;
#endif
