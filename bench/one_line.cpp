// The smallest C++ program that prints a line: the floor against which kristall-run's start-up
// is timed.

#include <cstdio>

int main() {
    std::puts("run 1: steps 1, crystals 1, cells 1, stopped");
    return 0;
}
