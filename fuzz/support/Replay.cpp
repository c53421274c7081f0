// Stands in for libFuzzer in the ordinary test build: gives a fuzz target each seed of a folder, whole and cut short.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv)
{
    if (argc != 2 || !std::filesystem::is_directory(argv[1]) || std::filesystem::is_empty(argv[1])) {
        std::cerr << "expected a folder that holds seeds\n";
        return 1;
    }
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::cout << entry.path().filename().string() << std::endl;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> seed(std::istreambuf_iterator<char>(file), {});
        for (const std::size_t size : {seed.size(), seed.size() * 3 / 4, seed.size() / 2, std::size_t(0)}) {
            const std::vector<std::uint8_t> input(seed.data(), seed.data() + size);  // exact, so overruns are seen
            LLVMFuzzerTestOneInput(input.data(), input.size());
        }
    }
}
