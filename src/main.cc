// Not built yet: the entry point on a real system.
int main() { return 0; }
