// Trace lines collected by the card tests' front end.
#include "card_fixture.h"

std::vector<std::string> CardTrace;
