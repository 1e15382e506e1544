// A dispatcher's keys are one list, a macro LIST(X) that calls X(key, command) for each key it
// answers: the dispatcher's switch is made from the list (KEY_CASE) and the help's key tables are
// checked against it (KEY_OF), so a key is dispatched exactly where it is listed, and a key listed
// twice does not compile. A letter is listed in lower case and answered in either case: the
// switch is on LowerCase(key). A list and not a table of function pointers: on DOS a table takes
// room in the data segment, which the file list's heap shares.
#pragma once

#define KEY_CASE(key, command) \
  case key:                    \
    command();                 \
    return true;
#define KEY_OF(key, command) key,
