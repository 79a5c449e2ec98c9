#include "doorkit/console/node_message_check.h"

// Messages between nodes are not delivered yet: nothing is ever waiting.
void CheckNodeMessages() {}
