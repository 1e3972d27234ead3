// A plain C++ program that prints a line, as "hello, world" is written in C++: the floor against
// which kristall-run's start-up is timed.

#include <iostream>

int main() {
    std::cout << "run 1: steps 1, crystals 1, cells 1, stopped" << std::endl;
    return 0;
}
