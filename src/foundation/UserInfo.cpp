/*
 * Defines the one signed-in user object that the program shares.
 */
#include "foundation/UserInfo.h"

UserInfo theCurrentUser;
