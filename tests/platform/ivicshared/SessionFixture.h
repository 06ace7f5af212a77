#pragma once

#include <ivicshared/ivisession.h>

#include <gtest/gtest.h>

// One open session per test; disposed afterwards unless the test did it.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(IviSession_New(&vi), VI_SUCCESS); }
    void TearDown() override { IviSession_Dispose(vi); }

    ViSession vi = VI_NULL;
};
