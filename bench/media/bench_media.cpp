// Benchmark of the post-processing of a part: an intermediate of the given length (MPEG-4 video at
// 400 kbit/s, 208x176 at 12.5 frames a second, PCM 32 kHz mono) is
//  - converted to MP3 by CMp3Writer, timed against ffmpeg's libmp3lame on the same PCM as WAV;
//  - remuxed by CAviWriter (video copied, PCM to MP3);
//  - remuxed from the sound coded in advance, as the video pipeline codes it during the render
//    (the coding itself timed apart: that work now runs beside the render);
//  - remuxed without sound, which times the video copy path alone (MB/s);
// and the peak memory of a remux is compared between a 1-minute and a full-length intermediate.

#include "media/avi_writer.h"
#include "media/mp3_writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

double Seconds(const std::function<bool()>& run, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of three runs.
double Median3(const std::function<bool()>& run) {
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        times.push_back(Seconds(run, ok));
        if (!ok) {
            std::fprintf(stderr, "run failed\n");
            std::exit(1);
        }
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

bool MakeIntermediate(const fs::path& path, int seconds, bool withSound) {
    const std::string sound =
        withSound ? " -f lavfi -i sine=frequency=440:sample_rate=32000 -c:a pcm_s16le -ac 1"
                  : " -an";
    // Moving noise keeps the encoder at its bit rate, as real footage does.
    return Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=208x176:rate=12.5" + sound +
                 " -t " + std::to_string(seconds) +
                 " -vf noise=alls=12:allf=t -c:v libxvid -b:v 400k -f avi '" + path.string() + "'");
}

bool Remux(const fs::path& in, const fs::path& out, Mp3ChunkSpool* preEncoded = nullptr) {
    CAviWriter writer(in.string(), out.string());
    if (preEncoded != nullptr) {
        writer.TakeSoundFrom(*preEncoded);
    }
    return writer.Remux(false, 32000, 48, [] { return false; });
}

// Codes the intermediate's sound chunk by chunk into a spool, as the pipeline does with the
// chunks the render hands over.
bool CodeInAdvance(const fs::path& in, Mp3ChunkSpool& spool) {
    CAviFile file(in.string());
    if (!spool.Open() || !file.Open()) {
        return false;
    }
    std::vector<std::int16_t> pcm;
    std::uint32_t size = 0;
    while (const std::uint8_t* data = file.ReadAudioChunk(size)) {
        pcm.resize(size / 2);
        std::memcpy(pcm.data(), data, size);
        spool.Add(pcm.data(), pcm.size());
    }
    spool.Finish();
    return spool.Covers(file);
}

// Medians of three: the coding in advance, and the remux that copies its chunks.
std::pair<double, double> RemuxFromSpool(const fs::path& in, const fs::path& out) {
    std::vector<double> coding, remux;
    for (int i = 0; i < 3; ++i) {
        Mp3ChunkSpool spool((out.parent_path() / "zelk4444.mp3").string(), false, 32000, 48);
        bool ok = false;
        coding.push_back(Seconds([&] { return CodeInAdvance(in, spool); }, ok));
        if (ok) {
            remux.push_back(Seconds([&] { return Remux(in, out, &spool); }, ok));
        }
        if (!ok) {
            std::fprintf(stderr, "run failed\n");
            std::exit(1);
        }
    }
    std::sort(coding.begin(), coding.end());
    std::sort(remux.begin(), remux.end());
    return {coding[1], remux[1]};
}

// Peak resident memory in kB of a remux run in a child process.
long RemuxPeakKb(const fs::path& in, const fs::path& out) {
    const pid_t pid = fork();
    if (pid == 0) {
        _exit(Remux(in, out) ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const std::string programFolder = fs::canonical("/proc/self/exe").parent_path().string() + "/";
    if (!LoadMp3Encoder(programFolder)) {
        std::fprintf(stderr, "lame_enc.so not found in %s\n", programFolder.c_str());
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("pv-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "zelk4444.avi";
    const fs::path wav = dir / "same.wav";
    const fs::path videoOnly = dir / "video-only.avi";
    const fs::path oneMinute = dir / "one-minute.avi";
    std::printf("making a %d-second intermediate...\n", seconds);
    if (!MakeIntermediate(in, seconds, true) || !MakeIntermediate(videoOnly, seconds, false) ||
        !MakeIntermediate(oneMinute, 60, true) ||
        !Shell("ffmpeg -nostdin -v error -y -i '" + in.string() + "' -vn -c:a pcm_s16le '" +
               wav.string() + "'")) {
        return 1;
    }
    Shell("cat '" + dir.string() + "'/*.avi > /dev/null"); // warm the page cache

    const double ours = Median3([&] {
        CMp3Writer writer(in.string(), (dir / "ours.mp3").string());
        return writer.Convert(false, 32000, 48, [] { return false; });
    });
    const double ffmpeg = Median3([&] {
        return Shell("ffmpeg -nostdin -v error -y -i '" + wav.string() +
                     "' -c:a libmp3lame -b:a 48k '" + (dir / "ffmpeg.mp3").string() + "'");
    });
    const double remux = Median3([&] { return Remux(in, dir / "out.avi"); });
    const auto [coding, remuxCopying] = RemuxFromSpool(in, dir / "copied-out.avi");
    const double copy = Median3([&] { return Remux(videoOnly, dir / "video-only-out.avi"); });
    const double videoMb = static_cast<double>(fs::file_size(videoOnly)) / 1e6;
    const long peakShort = RemuxPeakKb(oneMinute, dir / "one-minute-out.avi");
    const long peakLong = RemuxPeakKb(in, dir / "out.avi");

    std::printf("intermediate: %d s, %.1f MB (video-only %.1f MB)\n", seconds,
                static_cast<double>(fs::file_size(in)) / 1e6, videoMb);
    std::printf("MP3 of the sound: CMp3Writer %.2f s, ffmpeg libmp3lame %.2f s, ratio %.2f "
                "(goal <= 1.10)\n",
                ours, ffmpeg, ours / ffmpeg);
    std::printf("remux with sound: %.2f s (%.2f s of it beyond the MP3 writer's time)\n", remux,
                remux - ours);
    std::printf("sound coded in advance: %.2f s of coding beside the render, then a remux of "
                "%.2f s (%.2f s less after the render)\n",
                coding, remuxCopying, remux - remuxCopying);
    std::printf("video copy path: %.3f s for %.1f MB = %.0f MB/s (goal > 200)\n", copy, videoMb,
                videoMb / copy);
    std::printf("peak memory of a remux: 1-minute %ld kB, %d-second %ld kB\n", peakShort, seconds,
                peakLong);
    fs::remove_all(dir);
    return 0;
}
