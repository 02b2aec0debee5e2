#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>
#include <vector>

#include "player/data/jpeg_decoder.h"
#include "tests/support/reference_images.h"
#include "tests/support/temp_folder.h"

namespace {

const std::string jpeg_data = std::string(CFX_TESTDATA_DIR) + "/jpeg/";

std::unique_ptr<Picture> decode(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<Picture> picture;
    if (!decode_jpeg(bytes.data(), int32_t(bytes.size()), picture)) return nullptr;
    return picture;
}

void expect_same(const Picture& picture, const ReferenceImage& reference) {
    ASSERT_EQ(picture.width, reference.width);
    ASSERT_EQ(picture.height, reference.height);
    int64_t wrong = 0;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            wrong += picture.pixel(x, y) != reference.pixels[size_t(y) * reference.width + x];
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels that differ from djpeg's";
}

// Decodes the file and compares it with djpeg's decoding of the same bytes.
void expect_decodes_like_djpeg(const std::string& path, const TempFolder& dir) {
    std::unique_ptr<Picture> picture = decode(read_bytes(path));
    ASSERT_TRUE(picture) << path;
    ReferenceImage expected = djpeg_reference(path, dir.file("reference.pnm"));
    ASSERT_GT(expected.width, 0) << "djpeg could not decode " << path;
    expect_same(*picture, expected);
}

// A picture with smooth and sharp detail, of a size that leaves partial blocks at the right and
// bottom edges, written as a PPM for the encoders.
std::string write_source_ppm(const TempFolder& dir, int width = 67, int height = 45) {
    std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    uint32_t noise = 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool checker = ((x / 5) + (y / 5)) % 2 != 0;
            bytes.push_back(uint8_t(x * 255 / width));
            bytes.push_back(uint8_t(checker ? 220 : 30));
            bytes.push_back(uint8_t(quick_next8(noise) / 2 + y * 2));
        }
    }
    std::string path = dir.file("source.ppm");
    write_bytes(path, bytes);
    return path;
}

std::string encode(const TempFolder& dir, const std::string& source, const std::string& name,
                   const std::vector<std::string>& options) {
    std::vector<std::string> argv = {"cjpeg"};
    argv.insert(argv.end(), options.begin(), options.end());
    std::string path = dir.file(name);
    argv.insert(argv.end(), {"-outfile", path, source});
    EXPECT_EQ(run_tool(argv), 0) << name;
    return path;
}

}  // namespace

// Real files written by many encoders decode exactly as djpeg decodes them; the rest are
// refused without harm to the process.
TEST(DecodeJpeg, RealFilesDecodeLikeDjpegOrAreRefused) {
    const char* taken[] = {
        "libjpeg-turbo/testorig.jpg",      "libjpeg-turbo/testimgint.jpg",
        "libjpeg-turbo/testimgflt.jpg",    "libjpeg-turbo/testimgfst.jpg",
        "libjpeg-turbo/testimgfst100.jpg", "libjpeg-turbo/testimgari.jpg",
        "libjpeg-turbo/testimgp.jpg",      "libjpeg-turbo/testimggray.jpg",
        "libjpeg-turbo/testimgcrop.jpg",   "pillow/hopper.jpg",
        "pillow/hopper_gray.jpg",          "pillow/hopper_16bit_qtables.jpg",
        "pillow/hopper_orientation_6.jpg", "pillow/app13.jpg",
        "pillow/icc-after-SOF.jpg",        "pillow/multiple_exif.jpg",
        "pillow/pil_sample_rgb.jpg",       "pillow/rgb.jpg",
        "pillow/jpeg_ff00_header.jpg",     "pillow/junk_jpeg_header.jpg",
        "pillow/truncated_app14.jpg",      "pillow/truncated_jpeg.jpg",
        "image-rs/progressive_3.jpg",      "image-rs/progressive_cat.jpg",
        "image-rs/progressive_test.jpg",
    };
    TempFolder dir;
    for (const char* file : taken) {
        SCOPED_TRACE(file);
        expect_decodes_like_djpeg(jpeg_data + file, dir);
    }

    const char* refused[] = {
        "libjpeg-turbo/monkey12.jpg",               // 12-bit samples
        "libjpeg-turbo/testorig12.jpg",             // 12-bit samples
        "pillow/pil_sample_cmyk.jpg",               // four components (YCCK)
        "image-rs/regression_oss-fuzz-36829.jpeg",  // a fatal decoder error
        "libjpeg-turbo/testorig.ppm",               // not a JPEG stream at all
    };
    for (const char* file : refused) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> bytes = read_bytes(jpeg_data + file);
        ASSERT_FALSE(bytes.empty());
        auto picture = std::make_unique<Picture>(3, 2, 0x445566);
        Picture* before = picture.get();
        EXPECT_FALSE(decode_jpeg(bytes.data(), int32_t(bytes.size()), picture));
        EXPECT_EQ(picture.get(), before) << "a failed decode leaves the picture as it was";
        EXPECT_EQ(picture->width, 3);
        EXPECT_EQ(picture->pixel(2, 1), 0x445566u);
    }
}

// The stream forms an encoder can write, made here from one source picture.
TEST(DecodeJpeg, EncoderVariantsDecodeLikeDjpeg) {
    TempFolder dir;
    std::string source = write_source_ppm(dir);
    const std::vector<std::pair<const char*, std::vector<std::string>>> variants = {
        {"baseline.jpg", {}},
        {"quality100_444.jpg", {"-quality", "100", "-sample", "1x1"}},
        {"subsampled_422.jpg", {"-sample", "2x1"}},
        {"optimized.jpg", {"-optimize"}},
        {"progressive.jpg", {"-progressive"}},
        {"arithmetic.jpg", {"-arithmetic"}},
        {"progressive_arithmetic.jpg", {"-progressive", "-arithmetic"}},
        {"restart_rows.jpg", {"-restart", "1"}},
        {"restart_blocks.jpg", {"-restart", "3B"}},
        {"rgb.jpg", {"-rgb"}},
        {"grey.jpg", {"-grayscale"}},
    };
    for (const auto& [name, options] : variants) {
        SCOPED_TRACE(name);
        expect_decodes_like_djpeg(encode(dir, source, name, options), dir);
    }
    // ImageMagick's encoder as well.
    std::string magick = dir.file("magick.jpg");
    ASSERT_EQ(run_tool({"convert", source, "-quality", "80", magick}), 0);
    expect_decodes_like_djpeg(magick, dir);
}

TEST(DecodeJpeg, GreyscaleGivesEqualChannels) {
    TempFolder dir;
    std::unique_ptr<Picture> picture =
        decode(read_bytes(encode(dir, write_source_ppm(dir), "grey.jpg", {"-grayscale"})));
    ASSERT_TRUE(picture);
    bool varied = false;
    for (int32_t y = 0; y < picture->height; ++y) {
        for (int32_t x = 0; x < picture->width; ++x) {
            uint32_t p = picture->pixel(x, y);
            ASSERT_EQ(p, (p & 0xFF) * 0x010101u) << x << "," << y;
            varied |= p != picture->pixel(0, 0);
        }
    }
    EXPECT_TRUE(varied);
}

TEST(DecodeJpeg, FourComponentStreamsAreRefused) {
    TempFolder dir;
    std::string source = write_source_ppm(dir);
    std::string cmyk = dir.file("cmyk.jpg");
    ASSERT_EQ(run_tool({"convert", source, "-colorspace", "CMYK", cmyk}), 0);
    std::vector<uint8_t> bytes = read_bytes(cmyk);
    ASSERT_FALSE(bytes.empty());
    EXPECT_FALSE(decode(bytes));
}

TEST(DecodeJpeg, DamagedStreams) {
    TempFolder dir;
    std::vector<uint8_t> whole =
        read_bytes(encode(dir, write_source_ppm(dir, 64, 64), "whole.jpg", {}));
    ASSERT_TRUE(decode(whole));

    // Cut short in the middle of the scan: the library ends the stream itself and fills in the
    // missing rows, as djpeg does.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() * 2 / 3);
    write_bytes(dir.file("cut.jpg"), cut);
    expect_decodes_like_djpeg(dir.file("cut.jpg"), dir);

    // Nothing, only the start and end markers, a header without a scan, noise.
    EXPECT_FALSE(decode({}));
    EXPECT_FALSE(decode({0xFF, 0xD8, 0xFF, 0xD9}));
    EXPECT_FALSE(decode(std::vector<uint8_t>(whole.begin(), whole.begin() + 200)));
    std::vector<uint8_t> noise(4096);
    uint32_t state = 3;
    for (uint8_t& b : noise)
        b = quick_next8(state);
    EXPECT_FALSE(decode(noise));
    std::unique_ptr<Picture> none;
    EXPECT_FALSE(decode_jpeg(nullptr, 10, none));
}

// The frame header states the picture's size; a stated size beyond the decoders' bound (what a
// movie may cost) is refused before anything is allocated for it, and a zero height as well.
TEST(DecodeJpeg, StatedSizeIsBounded) {
    TempFolder dir;
    std::vector<uint8_t> whole =
        read_bytes(encode(dir, write_source_ppm(dir, 16, 16), "s.jpg", {}));
    size_t frame = 0;
    for (size_t i = 0; i + 1 < whole.size(); ++i) {
        if (whole[i] == 0xFF && whole[i + 1] == 0xC0) {
            frame = i;
            break;
        }
    }
    ASSERT_GT(frame, 0u);
    auto with_size = [&](uint32_t width, uint32_t height) {
        std::vector<uint8_t> bytes = whole;
        bytes[frame + 5] = uint8_t(height >> 8);
        bytes[frame + 6] = uint8_t(height);
        bytes[frame + 7] = uint8_t(width >> 8);
        bytes[frame + 8] = uint8_t(width);
        return bytes;
    };
    EXPECT_TRUE(decode(with_size(16, 16)));
    EXPECT_TRUE(decode(with_size(8192, 4096))) << "the bound itself";
    EXPECT_FALSE(decode(with_size(8192, 4097)));
    // A file of a few hundred bytes stating 16384 x 16384 costs no gigabyte.
    EXPECT_FALSE(decode(with_size(16384, 16384)));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024) << "peak resident kilobytes";
    EXPECT_FALSE(decode(with_size(16385, 16384)));
    EXPECT_FALSE(decode(with_size(65535, 65535)));
    EXPECT_FALSE(decode(with_size(16, 0)));
}
