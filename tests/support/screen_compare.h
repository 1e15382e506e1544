// Exact comparison of two screens for every test that checks one. On a difference it says where
// the first differing pixel is, what it holds in each and how many differ, and writes both screens
// as PNG files into a folder named after the running test, whose paths the message gives.
#pragma once
#include <gtest/gtest.h>

#include "pc/screen.h"

testing::AssertionResult SameScreen(const ScreenImage& actual, const ScreenImage& expected);
