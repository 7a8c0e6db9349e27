#!/bin/sh
# Every parameterised test is listed with a readable name and parameter:
# none is shown as the bytes of its parameter ("40-byte object <...>").
# Arguments: the test programs.
status=0
for program in "$@"; do
    if "$program" --gtest_list_tests | grep -- "-byte object" >/dev/null; then
        echo "$program lists a parameter as bytes:" >&2
        "$program" --gtest_list_tests | grep -B1 -- "-byte object" | head -n 4 >&2
        status=1
    fi
done
exit $status
