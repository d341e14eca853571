/*
 * Tests the interactive command layer against a real SDL video session on the dummy driver. SetUp
 * paints a target, opens a window twice its width, and builds a GeneticTest and a LoopState whose
 * clock is swapped for FakeClock. Tests then push synthetic SDL events and drive PollEvents or
 * Iterate. They check the files saved beside the base name cat.bmp, the lines written to the error
 * stream, the window caption and the window's pixels. fakeNow is shared state: SetUp resets it to
 * 1000, and tests raise it to make seconds pass.
 */
#include "TestSupport.h"

#include "app/Events.h"
#include "files/OutputFiles.h"
#include "evolve/GeneticTest.h"
#include "app/MainLoop.h"
#include "app/Statistics.h"
#include "app/Window.h"
#include "genome/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

// The time FakeClock reports; tests raise it to stand for seconds elapsed since SetUp's 1000.
std::time_t fakeNow = 0;
// Matches the std::time signature so it can be stored in state->clock, and fills out only when it
// is non-null.
std::time_t FakeClock(std::time_t* out) {
    if (out) *out = fakeNow;
    return fakeNow;
}

// A null title becomes "", so tests can assert that no caption was ever set.
std::string Caption() {
    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    return title ? title : "";
}

// A real SDL video session on the dummy driver, with a window for a small target.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
        // A gradient with a distinct colour per pixel, so a misplaced copy is caught: pixel (10,
        // 20) gets {90, 180, 100}.
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x) SetPixel(target, x, y, {x * 9 % 256, y * 9 % 256, 100});
        screen = OpenWindow(target, std::cerr);
        ASSERT_NE(screen, nullptr);
        // Seeding before the GeneticTest is built makes its random choices repeat from run to run.
        std::srand(11);
        test = std::make_unique<GeneticTest>(&target);
        fakeNow = 1000;
        // The start time 1000 equals fakeNow, so elapsed time begins at zero; the GatherStatistics
        // checks below count seconds from it.
        state = std::make_unique<LoopState>(*test, screen, dir.File("cat.bmp"), 1000);
        state->clock = &FakeClock;
    }
    void TearDown() override {
        // Torn down in reverse order of creation, and before SDL_Quit, because the LoopState was
        // given both *test and the screen surface.
        state.reset();
        test.reset();
        SDL_Quit();
    }
    // The event type is written both at the top and in the key member; mod and type let tests push
    // shifted keys and key releases.
    static void PushKey(SDLKey key, SDLMod mod = KMOD_NONE, Uint8 type = SDL_KEYDOWN) {
        SDL_Event event{};
        event.type = type;
        event.key.type = type;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }
    // True if the window's left half shows what the canvas holds.
    bool LeftHalfShowsCanvas() const {
        // Rows are addressed through pitch because a row may be padded past width times pixel
        // size; each pixel is read as 32 bits and decoded with the screen's format.
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 260; ++x) {
                const Uint32 p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(screen->pixels) +
                                                           y * screen->pitch)[x];
                Uint8 r, g, b;
                SDL_GetRGB(p, screen->format, &r, &g, &b);
                if (!(Rgb{r, g, b} == RgbAt(test->canvas, x, y))) return false;
            }
        return true;
    }
    static void PushQuit() {
        SDL_Event event{};
        event.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }

    TempDir dir;
    Image target{260, 130};  // wide enough to be shown as it is
    SDL_Surface* screen = nullptr;
    std::unique_ptr<GeneticTest> test;
    std::unique_ptr<LoopState> state;
    std::ostringstream err;
};

// The window is the target's width doubled by its height, 520 by 130, and its right half from x =
// 260 holds the target pixel for pixel.
TEST_F(Commands, WindowShowsTheTargetInItsRightHalf) {
    EXPECT_EQ(screen->w, 520);
    EXPECT_EQ(screen->h, 130);
    for (int y = 0; y < 130; ++y)
        for (int x = 0; x < 260; ++x) {
            const Uint32 p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(screen->pixels) +
                                                       y * screen->pitch)[260 + x];
            Uint8 r, g, b;
            SDL_GetRGB(p, screen->format, &r, &g, &b);
            EXPECT_EQ((Rgb{r, g, b}), RgbAt(target, x, y));
        }
}

// Quit comes first in the queue, yet the s and b keys behind it are still handled in the same
// PollEvents call. s writes the .idx file, b writes both .out.bmp and .out.svg, and the key
// handling drops iterations from 300 to 1.
TEST_F(Commands, QuitThenSaveKeysInOneBatchAreAllHandled) {
    PushQuit();
    PushKey(SDLK_s);
    PushKey(SDLK_b);
    state->iterations = 300;
    PollEvents(*state, err);
    EXPECT_FALSE(state->running);
    EXPECT_TRUE(FileExists(dir.File("cat.bmp.idx")));
    EXPECT_TRUE(FileExists(dir.File("cat.bmp.out.bmp")));
    EXPECT_TRUE(FileExists(dir.File("cat.bmp.out.svg")));
    EXPECT_EQ(err.str(), "Saved progresses to <" + dir.File("cat.bmp.idx") + ">.\nSaved BMP to <" +
                             dir.File("cat.bmp.out.bmp") + ">.\nSaved SVG to <" +
                             dir.File("cat.bmp.out.svg") + ">.\n");
    EXPECT_EQ(Caption(), "Saved BMP to " + dir.File("cat.bmp.out.bmp"));
    EXPECT_EQ(state->iterations, 1u);
}

// A drawing evolved on a smaller copy of the picture (the shape search's working size) is
// saved at the picture's own size, as the SVG beside it is; the canvas's own size otherwise.
TEST_F(Commands, PictureIsDrawnAtThePicturesOwnSize) {
    // Twice the canvas's 260 by 130, so the saved BMP must come out at 520 by 260.
    state->pictureWidth = 520;
    state->pictureHeight = 260;
    PushKey(SDLK_b);
    PollEvents(*state, err);
    const Image big{dir.File("cat.bmp.out.bmp")};
    EXPECT_EQ(big.Width(), 520);
    EXPECT_EQ(big.Height(), 260);
    state->pictureWidth = target.Width();
    state->pictureHeight = target.Height();
    PushKey(SDLK_b);
    PollEvents(*state, err);
    const Image own{dir.File("cat.bmp.out.bmp")};
    EXPECT_EQ(own.Compare(test->RenderBest()), 0u);
}

// At 1010, ten seconds have passed and iteration 2000 is reached, so statistics would be due; the
// q key still suppresses them.
TEST_F(Commands, QuitKeyEndsAfterTheIterationWithoutStatistics) {
    fakeNow = 1010;
    state->iterations = 1999;
    PushKey(SDLK_q, KMOD_LSHIFT);  // a shifted Q acts like q
    Iterate(*state, err);
    EXPECT_FALSE(state->running);
    EXPECT_EQ(err.str().find("Iteration:"), std::string::npos);
    EXPECT_EQ(state->iterations, 1u);
}

// Four seconds pass and 1999 plus one reaches 2000, so IPS is 2000 / 4 = 500.
TEST_F(Commands, StatisticsEveryTwoThousandCountingFromTheLastKey) {
    fakeNow = 1004;
    state->iterations = 1999;
    Iterate(*state, err);
    EXPECT_TRUE(state->running);
    const std::string line = err.str();
    EXPECT_EQ(line.rfind("Iteration:2000 Poly:", 0), 0u) << line;
    EXPECT_NE(line.find(" IPS:500 Error:"), std::string::npos) << line;
    EXPECT_NE(line.find(" Generation:" + std::to_string(test->generation) + "\n"),
              std::string::npos);
    EXPECT_EQ(Caption(), "Gen:" + std::to_string(test->generation) + " IPS:500 Err:" +
                             std::to_string(test->bestError));

    err.str("");
    // The x key resets the count to 1 after this iteration; 1998 more reach 1999 silently, and the
    // next reaches 2000 and prints.
    state->iterations = 99;
    PushKey(SDLK_x);
    Iterate(*state, err);
    EXPECT_EQ(state->iterations, 1u);
    for (int i = 0; i < 1998; ++i) Iterate(*state, err);
    EXPECT_TRUE(err.str().empty());
    Iterate(*state, err);
    EXPECT_EQ(err.str().rfind("Iteration:2000 ", 0), 0u) << err.str();
}

// fakeNow stays at 1000, so no second has elapsed and nothing is printed even at iteration 2000.
TEST_F(Commands, NoStatisticsWithinTheFirstSecond) {
    state->iterations = 1999;
    Iterate(*state, err);
    EXPECT_TRUE(err.str().empty());
    EXPECT_EQ(Caption(), "");
}

TEST_F(Commands, OtherEventsAreIgnored) {
    PushKey(SDLK_q, KMOD_NONE, SDL_KEYUP);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&motion);
    state->iterations = 500;
    PollEvents(*state, err);
    EXPECT_TRUE(state->running);
    EXPECT_EQ(state->iterations, 500u);
}

TEST_F(Commands, StatisticsFormats) {
    // Fields in the order iterations, polygons, IPS, error, generation, as the expected lines
    // show.
    const Statistics s{4000, 5, 1333, 123456789012ull, 4001};
    EXPECT_EQ(StatisticsLine(s), "Iteration:4000 Poly:5 IPS:1333 Error:123456789012 Generation:4001\n");
    EXPECT_EQ(StatisticsCaption(s), "Gen:4001 IPS:1333 Err:123456789012");
    Statistics out{};
    state->iterations = 4000;
    // False both with no elapsed time and with a clock behind the start. At 1003, 4000 iterations
    // over 3 seconds give 1333 by integer division.
    EXPECT_FALSE(GatherStatistics(*state, 1000, out));
    EXPECT_FALSE(GatherStatistics(*state, 999, out));
    ASSERT_TRUE(GatherStatistics(*state, 1003, out));
    EXPECT_EQ(out.ips, 1333u);
    EXPECT_EQ(out.polygons, 3);
}

TEST_F(Commands, DisplayWaitsForTheNextSecondAndAGain) {
    auto leftHalfShowsBest = [&] {
        test->best.Render(test->canvas);
        return LeftHalfShowsCanvas();
    };
    // At 1000, the same second as the last display, the left half is not redrawn.
    Iterate(*state, err);  // the first candidate is always kept, but the second has not moved
    EXPECT_EQ(state->lastDisplay, 1000);
    EXPECT_FALSE(leftHalfShowsBest());
    fakeNow = 1001;
    const std::uint64_t before = test->bestError;
    while (test->bestError == before) Iterate(*state, err);
    EXPECT_EQ(state->lastDisplay, 1001);
    EXPECT_TRUE(leftHalfShowsBest());
}

TEST_F(Commands, PictureIsTheBestDrawingEvenAfterARejection) {
    test->best.Render(test->canvas);
    const std::uint64_t bestScore = test->canvas.Compare(target);
    // Painting the canvas white stands for a rejected candidate; the save must render the best
    // drawing again rather than write the canvas as it is.
    SDL_FillRect(test->canvas.surface, nullptr, 0xffffffffu);  // a rejected candidate's paint
    ASSERT_TRUE(SavePictureCommand(*test, state->baseName, err));
    Image saved(dir.File("cat.bmp.out.bmp"));
    EXPECT_EQ(saved.Width(), 260);
    EXPECT_EQ(saved.Height(), 130);
    EXPECT_EQ(saved.Compare(target), bestScore);
    test->best.Render(test->canvas);
    EXPECT_EQ(saved.Compare(test->canvas), 0u);
}

// Each failure names its path, and only the SVG line adds the system's error text. The caption
// stays untouched, while the key handling still resets iterations.
TEST_F(Commands, SavesIntoAMissingFolderReportFailure) {
    state->baseName = dir.File("no/such/folder/cat.bmp");
    SDL_WM_SetCaption("before", nullptr);
    PushKey(SDLK_b);
    PushKey(SDLK_s);
    PollEvents(*state, err);
    EXPECT_EQ(err.str(), "Unable to save BMP to <" + state->baseName + ".out.bmp>.\n" +
                             "Unable to save SVG to <" + state->baseName + ".out.svg> (No such file or directory).\n" +
                             "Unable to save progresses to <" + state->baseName + ".idx>.\n");
    EXPECT_EQ(Caption(), "before");
    EXPECT_EQ(state->iterations, 1u);
}

TEST_F(Commands, ResumedDrawingIsShownAtOnce) {
    ASSERT_TRUE(SaveProgressCommand(*test, state->baseName, err));
    SDL_Rect left{0, 0, 260, 130};
    // The resumed drawing must repaint the left half without any Iterate call.
    SDL_FillRect(screen, &left, SDL_MapRGB(screen->format, 1, 2, 3));  // no drawing has these
    ResumeCommand(*test, ProgressPath(state->baseName), state->baseName, screen, err);
    test->best.Render(test->canvas);
    EXPECT_TRUE(LeftHalfShowsCanvas());
    EXPECT_NE(err.str().find("Loading progresses from <" + ProgressPath(state->baseName) + ">...\n"),
              std::string::npos);
}

// Output names add suffixes to the whole target name, extension included.
TEST(OutputNames, LandBesideTheTarget) {
    EXPECT_EQ(ProgressPath("pics/cat.bmp"), "pics/cat.bmp.idx");
    EXPECT_EQ(PicturePath("pics/cat.bmp"), "pics/cat.bmp.out.bmp");
}

}  // namespace
