// Precompiled header of test executables: the window one plus GoogleTest and Qt Test.
#pragma once
#include "cmake/ardeno_pch_gui.h"

#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
