#include "contractors/whitelist/uLzmaDecoder.h"
#include <gtest/gtest.h>
TEST(LzmaDecoder, Placeholder) {}
