#pragma once
// A test of the main window as the super administrator sees it: the user signed in before the
// window is made, and the pages the window registered taken away after it.

#include "FakeShellServices.h"
#include "ShellTestHelpers.h"

#include "foundation/CCommonTool.h"
#include "shell/PageRegistry.h"

#include <gtest/gtest.h>

namespace shelltest {

class MainFrameFixture : public ::testing::Test
{
protected:
    void SetUp() override { theCurrentUser = UserWithRole(QStringLiteral("超级管理员权限")); }
    void TearDown() override
    {
        for (int page = 1; page <= 6; ++page)
            PageRegistry::Instance().remove(page);
        theCurrentUser = UserInfo();
    }
    FakeShellServices services;
};

}  // namespace shelltest
