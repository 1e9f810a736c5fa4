// World units of the game scene.
//
// The world is laid out in reference pixels (a 720x1280 portrait screen, y up, origin at the centre), the
// same units as the UI canvas. The game's tuning numbers for distances, speeds and impulses are written in
// scene units of 100 pixels (a knife slides up from 2 units below its launch point; an impulse of 10
// throws it); multiply them by kWorldUnit. Angles, times, scales and ratios need no conversion.
#pragma once

constexpr float kWorldUnit = 100.0f;
