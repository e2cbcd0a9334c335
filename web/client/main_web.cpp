// The browser client's entry: the page has no command line.
#include "client/client.h"

int main() { return run_client({}); }
