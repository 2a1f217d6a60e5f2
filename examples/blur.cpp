// Blurs a picture with the library quorblend, in C++:
//     blur-cpp INPUT OUTPUT RADIUS_X RADIUS_Y
// INPUT is a binary PGM (P5: grey), PPM (P6: RGB) or PAM (P7: 1, 3 or 4 bytes a pixel) of
// 8-bit samples, without comments; OUTPUT gets the blurred picture in the same format.
#include <quorblend/quorblend.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: " << argv[0] << " INPUT OUTPUT RADIUS_X RADIUS_Y\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string magic, tupleType;
    int width = 0, height = 0, depth = 0, maxval = 0;
    in >> magic;
    if (magic == "P5" || magic == "P6") {
        in >> width >> height >> maxval;
        depth = magic == "P5" ? 1 : 3;
    } else if (magic == "P7") {
        const std::map<std::string, int*> fields{
            {"WIDTH", &width}, {"HEIGHT", &height}, {"DEPTH", &depth}, {"MAXVAL", &maxval}};
        for (std::string key; in >> key && key != "ENDHDR";) {
            if (const auto field = fields.find(key); field != fields.end()) {
                in >> *field->second;
            } else if (key == "TUPLTYPE") {
                in >> tupleType;
            }
        }
    }
    in.get();  // the one white-space character before the pixels
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * depth);
    if (!in.read(reinterpret_cast<char*>(pixels.data()), pixels.size()) || maxval != 255) {
        std::cerr << argv[1] << ": not a picture of 8-bit samples this program reads\n";
        return 1;
    }

    // The picture's rows lie one after the other: the stride is a row of pixels.
    const quorblend::ImageView view{pixels.data(), width, height, width * depth, depth};
    const quorblend::Status status =
        quorblend::BoxBlurOnThreads(view, std::atoi(argv[3]), std::atoi(argv[4]));
    if (status != quorblend::Status::kOk) {
        std::cerr << "quorblend " << quorblend::VersionString() << ": "
                  << quorblend::StatusText(status) << '\n';
        return 1;
    }

    std::ofstream out(argv[2], std::ios::binary);
    if (magic == "P7") {
        out << "P7\nWIDTH " << width << "\nHEIGHT " << height << "\nDEPTH " << depth
            << "\nMAXVAL 255\nTUPLTYPE " << tupleType << "\nENDHDR\n";
    } else {
        out << magic << '\n' << width << ' ' << height << "\n255\n";
    }
    out.write(reinterpret_cast<const char*>(pixels.data()), pixels.size());
    return out.good() ? 0 : 1;
}
