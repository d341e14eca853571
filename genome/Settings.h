#pragma once

// The tunables of a run, as a value the run owns and hands to what reads them (the random
// polygons and the mutation operators, the evaluators, the searches). Rates R fire when a draw
// leaves remainder 1 by R. The defaults are the compiled-in table; a run sets its limits, its
// size (the target's) and its background once, before its first polygon is made.
struct Settings {
    int PointMaxMutation = 1500;
    int PointMidMutation = 1500;
    int PointMinMutation = 1500;
    int AlphaMutation = 1500;
    int DelPointMutation = 1500;
    int AddPointMutation = 1500;
    int DelPolyMutation = 1500;
    int MovePolyMutation = 700;
    int AddPolyMutation = 700;
    int ComponentMutation = 1500;
    int PointSmallMovement = 3;
    int PointMidMovement = 20;
    int AlphaMax = 120;
    int AlphaMin = 20;
    int MaxPolygons = 150;
    int MinPolygons = 3;
    int MinPoints = 3;
    int MaxPoints = 10;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    // 0xRRGGBB, the colour every drawing is painted on: black for the exact run, the shape
    // search's own (the picture's mean colour, or --background) for it.
    int Background = 0;

    // The background as a canvas pixel (0xRRGGBB00: alpha 0, as a cleared canvas has).
    unsigned BackgroundPixel() const { return unsigned(Background) << 8; }
    // These settings with the limits a run was given; 0 (or -1 for the alphas) keeps a limit.
    Settings WithLimits(int maxPolygons, int maxPoints, int alphaMin, int alphaMax) const {
        Settings s = *this;
        if (maxPolygons > 0) s.MaxPolygons = maxPolygons;
        if (maxPoints > 0) s.MaxPoints = maxPoints;
        if (alphaMin >= 0) s.AlphaMin = alphaMin;
        if (alphaMax >= 0) s.AlphaMax = alphaMax;
        return s;
    }
};
