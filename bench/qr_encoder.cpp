// QR encoding speed on a corpus of card texts, against libqrencode.
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "layout/symbols/qr_code.h"
#include "platform/rtl/ansi_string.h"

namespace {

// The three kinds by i % 3 weigh about equally: 334 short links, then 333 long texts and 333
// contact cards, each made distinct by its number.
std::vector<std::string> Corpus() {
  std::vector<std::string> texts;
  const std::string words = "Valdernest prints cards, labels and CD faces on label paper. ";
  for (int i = 0; i < 1000; ++i) {
    std::string n = std::to_string(i);
    switch (i % 3) {
      case 0: texts.push_back("https://example.com/c/" + n + "?ref=card"); break;
      case 1: {
        // Whole sentences are appended until the text has at least 200 bytes, then the excess is
        // cut, so the number in front never changes the length.
        std::string t = n + ": ";
        while (t.size() < 200) t += words;
        t.resize(200);
        texts.push_back(t);
        break;
      }
      default:
        texts.push_back("MECARD:N:山田,太郎;SOUND:ﾔﾏﾀﾞ,ﾀﾛｳ;TEL:03123"_sj + n + ";EMAIL:taro" + n +
                        "@example.jp;ADR:東京都千代田区丸の内;;"_sj);
    }
  }
  return texts;
}

const std::vector<std::string>& TheCorpus() {
  // Built on the first call and shared afterwards, so both encoders get identical bytes.
  static const std::vector<std::string> corpus = Corpus();
  return corpus;
}

// One TQRCode serves the whole corpus, each text replacing the last through SetData before Update.
// The sum is returned so that callers can keep the work from being optimised away.
size_t EncodeOurs(const std::vector<std::string>& corpus) {
  size_t modules = 0;
  TQRCode qr;
  for (const std::string& text : corpus) {
    TMemoryStream s;
    s.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    qr.SetData(s);
    qr.Update();
    modules += qr.ModuleCount();
  }
  return modules;
}

size_t EncodeLibqrencode(const std::vector<std::string>& corpus) {
  size_t modules = 0;
  for (const std::string& text : corpus) {
    // Version 0 lets libqrencode pick the smallest symbol that holds the text at level M; a failed
    // text gives null and adds nothing.
    QRcode* code = QRcode_encodeData(static_cast<int>(text.size()),
                                     reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M);
    if (code) modules += code->width;
    QRcode_free(code);
  }
  return modules;
}

template <size_t (*Encode)(const std::vector<std::string>&)>
void BM_Encode(benchmark::State& state) {
  // Fetched before the loop, so building the texts stays out of the timing.
  const auto& corpus = TheCorpus();
  for (auto _ : state) benchmark::DoNotOptimize(Encode(corpus));
  // The count is per pass: 1000 texts in 20 ms read as 50000 symbols/s.
  state.counters["symbols/s"] =
      benchmark::Counter(static_cast<double>(corpus.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Encode<EncodeOurs>)->Name("QR/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode<EncodeLibqrencode>)->Name("QR/libqrencode")->Unit(benchmark::kMillisecond);

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Best of several rounds, the two encoders taking turns so that a busy
// machine weighs on both alike; processor time, not wall time.
void Compare(double& ours, double& theirs) {
  const auto& corpus = TheCorpus();
  ours = theirs = 0;
  for (int round = 0; round < 9; ++round) {
    for (int which = 0; which < 2; ++which) {
      double start = CpuSeconds();
      benchmark::DoNotOptimize(which ? EncodeLibqrencode(corpus) : EncodeOurs(corpus));
      double rate = corpus.size() / (CpuSeconds() - start);
      double& best = which ? theirs : ours;
      // The highest rate is kept, since interference slows a round down.
      best = std::max(best, rate);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double ours, theirs;
  // Runs even when a command-line filter selects no benchmark.
  Compare(ours, theirs);
  std::printf("level M, %zu texts: ours %.0f symbols/s, libqrencode %.0f symbols/s, ratio %.2f\n",
              TheCorpus().size(), ours, theirs, ours / theirs);
  return 0;
}
