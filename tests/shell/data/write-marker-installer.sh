#!/bin/sh
# Test installer: proves it was started, and from which folder.
pwd > "$TALVORIUM_TEST_MARKER"
