// A Windows process that loads nothing and does nothing: the cost of starting one.
int main() { return 0; }
