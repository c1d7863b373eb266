// SPDX-License-Identifier: MIT
// The second translation unit of the link test (see LinkTest1.cpp). On Windows it includes
// <windows.h> first, as many programs do, and then holds min and max as the function-like
// macros that MSVC's <windows.h> defines (MinGW's leaves them out in C++), so that a
// header writing std::min(a, b) or numeric_limits<T>::max() fails here. On x86 it includes
// <immintrin.h> first, whose macros (_rotl, _rotr, ...) no name in the headers may be.
#if defined(__SSE2__) && (defined(__GNUC__) || defined(_MSC_VER))
#include <immintrin.h>
#endif
#ifdef _WIN32
#include <windows.h>
// Every standard header first: the standard library is not written for these macros.
#include <bits/stdc++.h>
#ifndef min
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
#ifndef max
#define max(a, b) (((a) > (b)) ? (a) : (b))
#endif
#endif

#include "LinkTestUnit.h"

std::string linkTestSecondUnit();

std::string linkTestSecondUnit() { return linkTestUnit(); }
