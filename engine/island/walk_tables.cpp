// The walk's tables and the turn and leg decisions over them.
#include "engine/island/walk_tables.h"

#include "engine/base/random.h"

namespace {

// Standing and turning frames of each spot, heading 0 first.
constexpr WalkSpotFrames kSpots[kWalkSpotCount] = {
    // spot 1
    {{{16, 300, 243},
      {Mirrored(17), 294, 243},
      {Mirrored(0), 285, 241},
      {18, 299, 240},
      {15, 299, 241},
      {Mirrored(18), 300, 239},
      {0, 305, 241},
      {17, 300, 243}},
     {{10, 300, 243},
      {Mirrored(9), 293, 244},
      {Mirrored(3), 285, 241},
      {23, 299, 240},
      {12, 297, 241},
      {Mirrored(23), 300, 239},
      {3, 305, 241},
      {9, 300, 244}}},
    // spot 2
    {{{16, 454, 257},
      {Mirrored(17), 448, 257},
      {Mirrored(0), 439, 255},
      {18, 453, 254},
      {15, 453, 255},
      {Mirrored(18), 454, 253},
      {0, 459, 255},
      {17, 454, 257}},
     {{10, 454, 255},
      {Mirrored(9), 447, 256},
      {Mirrored(3), 439, 253},
      {23, 453, 252},
      {12, 451, 253},
      {Mirrored(23), 454, 251},
      {3, 459, 253},
      {9, 454, 256}}},
    // spot 3
    {{{16, 522, 233},
      {Mirrored(17), 516, 233},
      {Mirrored(0), 507, 231},
      {18, 521, 230},
      {15, 521, 231},
      {Mirrored(18), 522, 229},
      {0, 527, 231},
      {17, 522, 233}},
     {{10, 522, 233},
      {Mirrored(9), 515, 234},
      {Mirrored(3), 507, 231},
      {23, 521, 230},
      {12, 519, 231},
      {Mirrored(23), 522, 229},
      {3, 527, 231},
      {9, 522, 234}}},
    // spot 4
    {{{16, 480, 219},
      {Mirrored(17), 474, 219},
      {Mirrored(0), 465, 217},
      {18, 479, 216},
      {15, 479, 217},
      {Mirrored(18), 480, 215},
      {0, 485, 217},
      {17, 480, 219}},
     {{10, 480, 219},
      {Mirrored(9), 473, 220},
      {Mirrored(3), 465, 217},
      {23, 479, 216},
      {12, 477, 217},
      {Mirrored(23), 480, 215},
      {3, 485, 217},
      {9, 480, 220}}},
    // spot 5
    {{{16, 395, 213},
      {Mirrored(17), 389, 213},
      {Mirrored(0), 380, 211},
      {18, 394, 210},
      {15, 394, 214},
      {Mirrored(18), 395, 209},
      {0, 400, 211},
      {17, 395, 213}},
     {{10, 395, 213},
      {Mirrored(9), 388, 214},
      {Mirrored(3), 380, 211},
      {23, 394, 210},
      {12, 392, 211},
      {Mirrored(23), 395, 209},
      {3, 400, 211},
      {9, 395, 214}}},
    // spot 6
    {{{16, 435, 228},
      {Mirrored(17), 429, 228},
      {Mirrored(0), 420, 226},
      {18, 434, 225},
      {15, 434, 226},
      {Mirrored(18), 435, 224},
      {0, 440, 226},
      {17, 435, 228}},
     {{10, 435, 228},
      {Mirrored(9), 428, 229},
      {Mirrored(3), 420, 226},
      {23, 434, 225},
      {12, 432, 226},
      {Mirrored(23), 435, 224},
      {3, 440, 226},
      {9, 435, 229}}},
};

// These lists hold the poses of one leg in the order shown, one for each walking step. x and y are
// the left and top edge of the image, not his feet, so x may drop while he walks right: here it
// goes from 358 to 356 between sprites 20 and 21 because the pose changes shape. WalkOn puts
// heading and spot at the leg's end values in the same step that shows the last pose, so that pose
// has to sit close to the end spot's own frames.
constexpr WalkFrame kLeg1Frames[] = {{Mirrored(19), 306, 238},
                                     {Mirrored(20), 322, 235},
                                     {Mirrored(21), 322, 233},
                                     {Mirrored(22), 326, 232},
                                     {Mirrored(23), 332, 227},
                                     {Mirrored(11), 339, 223},
                                     {Mirrored(19), 345, 223},
                                     {Mirrored(20), 358, 222},
                                     {Mirrored(21), 356, 221},
                                     {Mirrored(22), 361, 221},
                                     {Mirrored(23), 366, 217},
                                     {Mirrored(11), 372, 215},
                                     {Mirrored(19), 377, 215},
                                     {Mirrored(20), 387, 213},
                                     {Mirrored(21), 385, 213},
                                     {Mirrored(22), 390, 213},
                                     kWalkEndFrame};
// He begins toward heading 6 with the plain sprites 1 to 8 and goes on toward heading 5 with the
// mirrored sprites 11 and 19 to 23. The bend lies only in the pictures: Walk.heading stays at 6
// until the last pose is shown and then becomes 5. That pose, mirrored 23 at 435, 224, is also
// spot 6's turning frame for heading 5, so a turn can follow without a jump.
constexpr WalkFrame kLeg2Frames[] = {{4, 311, 242},
                                     {5, 313, 244},
                                     {6, 324, 240},
                                     {7, 340, 240},
                                     {8, 342, 241},
                                     {1, 345, 243},
                                     {2, 355, 240},
                                     {3, 368, 237},
                                     {Mirrored(11), 369, 234},
                                     {Mirrored(19), 377, 236},
                                     {Mirrored(20), 389, 232},
                                     {Mirrored(21), 389, 231},
                                     {Mirrored(22), 395, 231},
                                     {Mirrored(23), 400, 227},
                                     {Mirrored(11), 408, 227},
                                     {Mirrored(19), 415, 229},
                                     {Mirrored(20), 427, 227},
                                     {Mirrored(21), 426, 226},
                                     {Mirrored(22), 431, 227},
                                     {Mirrored(23), 435, 224},
                                     kWalkEndFrame};
// The plain sprites run through 4 to 8 and 1 to 3 three times before the last five mirrored poses.
// A new pose has to fit into this cycle as well as into the path.
constexpr WalkFrame kLeg3Frames[] = {{4, 310, 242},
                                     {5, 315, 244},
                                     {6, 323, 241},
                                     {7, 339, 241},
                                     {8, 340, 242},
                                     {1, 341, 245},
                                     {2, 350, 244},
                                     {3, 362, 242},
                                     {4, 367, 242},
                                     {5, 371, 244},
                                     {6, 380, 241},
                                     {7, 395, 240},
                                     {8, 396, 241},
                                     {1, 398, 244},
                                     {2, 407, 243},
                                     {3, 420, 240},
                                     {4, 428, 241},
                                     {5, 430, 242},
                                     {6, 441, 239},
                                     {7, 456, 238},
                                     {8, 459, 238},
                                     {1, 473, 240},
                                     {2, 483, 239},
                                     {3, 497, 237},
                                     {Mirrored(11), 497, 235},
                                     {Mirrored(19), 503, 236},
                                     {Mirrored(20), 515, 234},
                                     {Mirrored(21), 512, 233},
                                     {Mirrored(22), 517, 233},
                                     kWalkEndFrame};
// After eight plain poses toward heading 6 the mirrored sprites 24 to 29 take him down to spot 2,
// which is why this leg starts at heading 6 and ends at heading 7.
constexpr WalkFrame kLeg4Frames[] = {{4, 310, 242},
                                     {5, 313, 243},
                                     {6, 324, 241},
                                     {7, 340, 241},
                                     {8, 343, 242},
                                     {1, 346, 245},
                                     {2, 356, 245},
                                     {3, 369, 243},
                                     {Mirrored(26), 376, 246},
                                     {Mirrored(27), 382, 248},
                                     {Mirrored(28), 386, 247},
                                     {Mirrored(29), 394, 250},
                                     {Mirrored(24), 407, 252},
                                     {Mirrored(25), 406, 251},
                                     {Mirrored(26), 411, 252},
                                     {Mirrored(27), 417, 253},
                                     {Mirrored(28), 422, 252},
                                     {Mirrored(29), 429, 254},
                                     {Mirrored(24), 442, 255},
                                     {Mirrored(25), 441, 254},
                                     {Mirrored(26), 447, 255},
                                     {Mirrored(27), 452, 255},
                                     kWalkEndFrame};
// The plain sprites 11 and 19 to 23 show heading 3, the mirror image of the poses that legs 1 and
// 8 use for heading 5. The sheet is therefore loaded with mirrored images, and a leg the other way
// needs no sprites of its own.
constexpr WalkFrame kLeg7Frames[] = {
    {11, 446, 252}, {19, 439, 254}, {20, 433, 253}, {21, 424, 252}, {22, 419, 252}, {23, 413, 249},
    {11, 406, 248}, {19, 399, 250}, {20, 393, 249}, {21, 386, 248}, {22, 380, 248}, {23, 374, 245},
    {11, 367, 245}, {19, 359, 247}, {20, 353, 246}, {21, 346, 247}, {22, 341, 248}, {23, 334, 244},
    {11, 327, 243}, {19, 322, 245}, {20, 318, 245}, {21, 312, 244}, {22, 303, 244}, kWalkEndFrame};
constexpr WalkFrame kLeg8Frames[] = {
    {Mirrored(11), 461, 250}, {Mirrored(19), 469, 250}, {Mirrored(20), 481, 248},
    {Mirrored(21), 479, 246}, {Mirrored(22), 488, 244}, {Mirrored(23), 493, 239},
    {Mirrored(11), 499, 236}, {Mirrored(19), 506, 234}, {Mirrored(20), 516, 232},
    {Mirrored(21), 514, 232}, {Mirrored(22), 518, 233}, kWalkEndFrame};
// Mirrored sprite 5 at 325, 246 stands here twice, so he holds that pose for two steps. Both
// entries count toward the leg's 32 frames, and taking one out means lowering the count in the leg
// table to 31.
constexpr WalkFrame kLeg11Frames[] = {
    {Mirrored(4), 503, 233}, {Mirrored(5), 492, 235}, {Mirrored(6), 485, 235},
    {Mirrored(7), 487, 235}, {Mirrored(8), 477, 236}, {Mirrored(1), 469, 239},
    {Mirrored(2), 455, 238}, {Mirrored(3), 450, 236}, {Mirrored(4), 444, 237},
    {Mirrored(5), 435, 239}, {Mirrored(6), 426, 238}, {Mirrored(7), 427, 238},
    {Mirrored(8), 418, 238}, {Mirrored(1), 410, 241}, {Mirrored(2), 399, 240},
    {Mirrored(3), 394, 238}, {Mirrored(4), 390, 239}, {Mirrored(5), 381, 240},
    {Mirrored(6), 368, 238}, {Mirrored(7), 370, 238}, {Mirrored(8), 361, 239},
    {Mirrored(1), 353, 242}, {Mirrored(2), 346, 242}, {Mirrored(3), 341, 241},
    {Mirrored(4), 336, 244}, {Mirrored(5), 325, 246}, {Mirrored(5), 325, 246},
    {Mirrored(6), 315, 243}, {Mirrored(7), 316, 243}, {Mirrored(8), 307, 243},
    {Mirrored(1), 297, 245}, {Mirrored(2), 289, 243}, kWalkEndFrame};
// The last pose is spot 2's turning frame for heading 1, the heading this leg ends with, so the
// leg runs into a turn or a stand there without a jump.
constexpr WalkFrame kLeg12Frames[] = {
    {Mirrored(9), 515, 235}, {28, 522, 233},          {29, 515, 235}, {24, 511, 237},
    {25, 504, 237},          {26, 499, 238},          {27, 494, 241}, {28, 491, 241},
    {29, 482, 244},          {24, 477, 249},          {25, 470, 249}, {26, 463, 251},
    {27, 457, 255},          {Mirrored(9), 447, 256}, kWalkEndFrame};
// He starts toward heading 3 and ends toward heading 4 with sprites 30, 31, 32 and 14, which no
// other leg uses.
constexpr WalkFrame kLeg13Frames[] = {
    {11, 513, 230}, {19, 506, 232}, {20, 502, 230}, {21, 495, 230}, {22, 489, 230},
    {23, 485, 226}, {32, 477, 224}, {14, 480, 224}, {30, 478, 220}, {31, 481, 221},
    {32, 475, 215}, {14, 479, 217}, kWalkEndFrame};
// The first fourteen poses are those of leg 15, and the rest are leg 32 without its first pose,
// which gives 14 + 6 = 20. He passes spot 6 without stopping, since Walk.spot changes only when a
// leg ends. A position changed in one of the three lists needs the same change in the others to
// keep the paths alike.
constexpr WalkFrame kLeg14Frames[] = {
    {Mirrored(4), 502, 232}, {Mirrored(6), 491, 231}, {Mirrored(7), 492, 231},
    {Mirrored(8), 484, 232}, {Mirrored(1), 475, 234}, {Mirrored(2), 467, 232},
    {Mirrored(3), 463, 230}, {Mirrored(4), 457, 230}, {Mirrored(5), 449, 231},
    {Mirrored(6), 439, 228}, {Mirrored(7), 441, 228}, {21, 443, 229},
    {22, 438, 230},          {23, 434, 225},          {11, 428, 222},
    {19, 421, 223},          {20, 414, 219},          {21, 407, 216},
    {22, 401, 215},          {23, 394, 210},          kWalkEndFrame};
// It ends with sprite 23 at 434, 225, which is spot 6's turning frame for heading 3 and also the
// first pose of leg 32. A walk that goes on with leg 32 needs no turn, as this leg ends and that
// one starts at heading 3.
constexpr WalkFrame kLeg15Frames[] = {
    {Mirrored(4), 502, 232}, {Mirrored(6), 491, 231}, {Mirrored(7), 492, 231},
    {Mirrored(8), 484, 232}, {Mirrored(1), 475, 234}, {Mirrored(2), 467, 232},
    {Mirrored(3), 463, 230}, {Mirrored(4), 457, 230}, {Mirrored(5), 449, 231},
    {Mirrored(6), 439, 228}, {Mirrored(7), 441, 228}, {21, 443, 229},
    {22, 438, 230},          {23, 434, 225},          kWalkEndFrame};
constexpr WalkFrame kLeg18Frames[] = {{Mirrored(28), 481, 218},
                                      {Mirrored(29), 487, 220},
                                      {Mirrored(24), 500, 223},
                                      {Mirrored(25), 499, 223},
                                      {Mirrored(26), 504, 224},
                                      {Mirrored(27), 507, 227},
                                      {Mirrored(28), 509, 226},
                                      {Mirrored(29), 514, 231},
                                      {Mirrored(24), 521, 233},
                                      {Mirrored(25), 521, 232},
                                      kWalkEndFrame};
constexpr WalkFrame kLeg19Frames[] = {{Mirrored(4), 459, 218},
                                      {Mirrored(5), 448, 220},
                                      {Mirrored(6), 437, 217},
                                      {Mirrored(7), 438, 217},
                                      {Mirrored(8), 427, 217},
                                      {Mirrored(1), 418, 217},
                                      {Mirrored(2), 410, 214},
                                      {Mirrored(3), 407, 212},
                                      {Mirrored(4), 400, 213},
                                      {Mirrored(6), 394, 212},
                                      {Mirrored(7), 395, 212},
                                      {Mirrored(8), 387, 212},
                                      kWalkEndFrame};
// The first pose is spot 4's turning frame for heading 1, the leg's start heading. The step that
// completes a turn also runs WalkOn, which puts the leg's first pose in place of the turning
// frame, and as the two are the same here he does not jump.
constexpr WalkFrame kLeg20Frames[] = {{Mirrored(9), 473, 220}, {28, 479, 217}, {29, 472, 219},
                                      {24, 468, 221},          {25, 461, 220}, {26, 456, 221},
                                      {27, 450, 223},          {28, 448, 222}, {29, 442, 225},
                                      {24, 442, 228},          {25, 436, 228}, kWalkEndFrame};
constexpr WalkFrame kLeg23Frames[] = {
    {28, 395, 212}, {29, 388, 214}, {24, 385, 216}, {25, 379, 214}, {26, 375, 215}, {27, 369, 217},
    {28, 367, 215}, {29, 360, 217}, {24, 357, 220}, {25, 351, 219}, {26, 347, 220}, {27, 342, 225},
    {28, 340, 224}, {29, 335, 227}, {24, 332, 231}, {25, 326, 230}, {26, 321, 231}, {27, 316, 236},
    {28, 315, 234}, {29, 309, 236}, {24, 308, 240}, {25, 303, 241}, {27, 301, 242}, kWalkEndFrame};
constexpr WalkFrame kLeg24Frames[] = {{Mirrored(28), 396, 212},
                                      {Mirrored(29), 402, 214},
                                      {Mirrored(24), 415, 216},
                                      {Mirrored(25), 413, 216},
                                      {Mirrored(26), 418, 217},
                                      {Mirrored(27), 422, 220},
                                      {Mirrored(28), 423, 219},
                                      {Mirrored(29), 429, 221},
                                      {Mirrored(24), 437, 225},
                                      {Mirrored(25), 434, 226},
                                      {9, 435, 229},
                                      {3, 440, 226},
                                      {4, 444, 227},
                                      {5, 445, 230},
                                      {6, 455, 229},
                                      {7, 471, 228},
                                      {8, 473, 229},
                                      {1, 474, 232},
                                      {2, 488, 232},
                                      {3, 499, 229},
                                      {4, 506, 231},
                                      {6, 505, 231},
                                      {7, 519, 231},
                                      {8, 519, 231},
                                      kWalkEndFrame};
// As in leg 20, the first pose repeats the turning frame of the spot where the leg begins, here
// spot 5 at heading 6.
constexpr WalkFrame kLeg25Frames[] = {{3, 400, 211}, {4, 406, 212}, {5, 409, 214}, {6, 422, 212},
                                      {7, 438, 212}, {8, 442, 214}, {2, 437, 215}, {3, 449, 213},
                                      {4, 457, 214}, {6, 458, 214}, {7, 473, 214}, {8, 476, 217},
                                      kWalkEndFrame};
constexpr WalkFrame kLeg26Frames[] = {{Mirrored(28), 396, 212},
                                      {Mirrored(29), 402, 214},
                                      {Mirrored(24), 415, 216},
                                      {Mirrored(25), 413, 216},
                                      {Mirrored(26), 418, 217},
                                      {Mirrored(27), 422, 220},
                                      {Mirrored(28), 423, 219},
                                      {Mirrored(29), 429, 221},
                                      {Mirrored(24), 437, 225},
                                      {Mirrored(25), 434, 226},
                                      kWalkEndFrame};
constexpr WalkFrame kLeg29Frames[] = {{Mirrored(4), 414, 228}, {Mirrored(5), 405, 230},
                                      {Mirrored(6), 396, 229}, {Mirrored(7), 394, 229},
                                      {Mirrored(8), 384, 229}, {Mirrored(1), 375, 232},
                                      {Mirrored(2), 368, 232}, {Mirrored(3), 364, 231},
                                      {Mirrored(4), 359, 232}, {Mirrored(5), 350, 234},
                                      {Mirrored(6), 342, 234}, {Mirrored(7), 343, 234},
                                      {Mirrored(8), 334, 236}, {Mirrored(1), 324, 239},
                                      {Mirrored(2), 315, 239}, {Mirrored(3), 311, 238},
                                      {Mirrored(4), 306, 241}, {Mirrored(5), 299, 243},
                                      {Mirrored(6), 291, 242}, kWalkEndFrame};
// The first pose is spot 6's turning frame for heading 6. When leg 26 brought him here at heading
// 7, one turning step takes him to heading 6, and the same step already shows this pose.
constexpr WalkFrame kLeg30Frames[] = {{3, 440, 226}, {4, 444, 227}, {5, 445, 230}, {6, 455, 229},
                                      {7, 471, 228}, {8, 473, 229}, {1, 474, 232}, {2, 488, 232},
                                      {3, 499, 229}, {4, 506, 231}, {6, 505, 231}, {7, 519, 231},
                                      {8, 519, 231}, kWalkEndFrame};
constexpr WalkFrame kLeg31Frames[] = {{Mirrored(11), 441, 221}, {Mirrored(19), 450, 223},
                                      {Mirrored(20), 467, 223}, {Mirrored(21), 465, 222},
                                      {Mirrored(22), 476, 219}, kWalkEndFrame};
// Both the first and the last pose are turning frames for heading 3, at spot 6 and at spot 5, so
// the leg joins the turns at both ends.
constexpr WalkFrame kLeg32Frames[] = {{23, 434, 225}, {11, 428, 222}, {19, 421, 223},
                                      {20, 414, 219}, {21, 407, 216}, {22, 401, 215},
                                      {23, 394, 210}, kWalkEndFrame};

// Leg number, start heading, end heading, end spot, the number of frames, the frames.
constexpr WalkLeg kLegs[] = {
    {1, 5, 5, 5, 16, kLeg1Frames},   {2, 6, 5, 6, 20, kLeg2Frames},
    {3, 6, 5, 3, 29, kLeg3Frames},   {4, 6, 7, 2, 22, kLeg4Frames},
    {7, 3, 3, 1, 23, kLeg7Frames},   {8, 5, 5, 3, 11, kLeg8Frames},
    {11, 2, 2, 1, 32, kLeg11Frames}, {12, 1, 1, 2, 14, kLeg12Frames},
    {13, 3, 4, 4, 12, kLeg13Frames}, {14, 2, 3, 5, 20, kLeg14Frames},
    {15, 2, 3, 6, 14, kLeg15Frames}, {18, 7, 7, 3, 10, kLeg18Frames},
    {19, 2, 2, 5, 12, kLeg19Frames}, {20, 1, 1, 6, 11, kLeg20Frames},
    {23, 1, 1, 1, 23, kLeg23Frames}, {24, 7, 6, 3, 24, kLeg24Frames},
    {25, 6, 6, 4, 12, kLeg25Frames}, {26, 7, 7, 6, 10, kLeg26Frames},
    {29, 2, 2, 1, 19, kLeg29Frames}, {30, 6, 6, 3, 13, kLeg30Frames},
    {31, 5, 5, 4, 5, kLeg31Frames},  {32, 3, 3, 5, 7, kLeg32Frames},
};

// The digits in these names are a walk's start and destination, and the number after At is the
// spot where he chooses. Each entry is a leg number and its percentage. A leg does not record
// where it begins, so a list may name only legs drawn from its own spot, or he would jump across
// the island. A leg may stand in a list more than once, and its shares add up: here draws of 0 to
// 25 give leg 1, 26 to 50 leg 2 and 51 to 99 leg 4.
constexpr WalkChoice kRoute12At1[] = {{1, 13}, {1, 12}, {2, 25}, {4, 25}, {4, 25}};
constexpr WalkChoice kRoute12At3[] = {{12, 50}, {12, 50}};
constexpr WalkChoice kRoute12At4[] = {{18, 100}};
constexpr WalkChoice kRoute12At5[] = {{25, 25}, {25, 25}, {26, 50}};
constexpr WalkChoice kRoute12At6[] = {{30, 100}};
constexpr WalkChoice kRoute13At1[] = {{4, 16}, {4, 17}, {3, 25}, {1, 13}, {1, 12}, {2, 17}};
constexpr WalkChoice kRoute13At2[] = {{8, 50}, {8, 50}};
constexpr WalkChoice kRoute13At4[] = {{18, 100}};
constexpr WalkChoice kRoute13At5[] = {{25, 25}, {25, 25}, {26, 50}};
constexpr WalkChoice kRoute13At6[] = {{30, 100}};
constexpr WalkChoice kRoute14At1[] = {{4, 12}, {4, 13}, {2, 25}, {1, 25}, {1, 25}};
constexpr WalkChoice kRoute14At2[] = {{8, 50}, {8, 50}};
constexpr WalkChoice kRoute14At3[] = {{13, 100}};
// Two entries for the same leg make it certain, just as a single entry of 100 would.
constexpr WalkChoice kRoute14At5[] = {{25, 50}, {25, 50}};
constexpr WalkChoice kRoute14At6[] = {{30, 25}, {31, 75}};
constexpr WalkChoice kRoute15At1[] = {{4, 16}, {4, 17}, {3, 34}, {2, 33}, {1, 25}, {1, 25}};
constexpr WalkChoice kRoute15At2[] = {{8, 50}, {8, 50}};
constexpr WalkChoice kRoute15At3[] = {{13, 100}};
constexpr WalkChoice kRoute15At4[] = {{19, 100}};
// The lists of a row work as a chain and need not take the shortest way. When leg 2 has brought
// him to spot 6, leg 30 leads to spot 3, leg 13 to spot 4 and leg 19 to spot 5, although leg 32
// goes from spot 6 to spot 5 directly.
constexpr WalkChoice kRoute15At6[] = {{30, 100}};
constexpr WalkChoice kRoute16At1[] = {{4, 8}, {4, 8}, {3, 17}, {1, 8}, {1, 9}, {2, 50}};
constexpr WalkChoice kRoute16At2[] = {{8, 50}, {8, 50}};
constexpr WalkChoice kRoute16At3[] = {{15, 100}};
constexpr WalkChoice kRoute16At4[] = {{18, 100}};
constexpr WalkChoice kRoute16At5[] = {{25, 15}, {25, 15}, {26, 70}};
// Draws of 0 to 50 send him by leg 8 to spot 3, where this row's next list decides. Draws of 51 to
// 99 give leg 7, which ends at spot 1 and completes the walk.
constexpr WalkChoice kRoute21At2[] = {{8, 50}, {7, 25}, {7, 25}};
constexpr WalkChoice kRoute21At3[] = {{13, 50}, {15, 50}};
constexpr WalkChoice kRoute21At4[] = {{19, 100}};
constexpr WalkChoice kRoute21At5[] = {{23, 50}, {23, 50}};
constexpr WalkChoice kRoute21At6[] = {{32, 50}, {29, 50}};
constexpr WalkChoice kRoute23At1[] = {{1, 50}, {1, 50}};
constexpr WalkChoice kRoute23At2[] = {{7, 25}, {7, 25}, {8, 25}, {8, 25}};
constexpr WalkChoice kRoute23At4[] = {{18, 100}};
constexpr WalkChoice kRoute23At5[] = {{25, 25}, {25, 25}, {26, 50}};
constexpr WalkChoice kRoute23At6[] = {{30, 100}};
constexpr WalkChoice kRoute24At1[] = {{1, 33}, {1, 33}, {2, 34}};
constexpr WalkChoice kRoute24At2[] = {{7, 25}, {7, 25}, {8, 25}, {8, 25}};
constexpr WalkChoice kRoute24At3[] = {{13, 100}};
constexpr WalkChoice kRoute24At5[] = {{25, 50}, {25, 50}};
constexpr WalkChoice kRoute24At6[] = {{31, 100}};
constexpr WalkChoice kRoute25At1[] = {{1, 50}, {1, 50}};
constexpr WalkChoice kRoute25At2[] = {{7, 25}, {7, 25}, {8, 25}, {8, 25}};
constexpr WalkChoice kRoute25At3[] = {{13, 50}, {15, 50}};
constexpr WalkChoice kRoute25At4[] = {{19, 100}};
constexpr WalkChoice kRoute25At6[] = {{32, 100}};
constexpr WalkChoice kRoute26At1[] = {{1, 25}, {1, 25}, {2, 50}};
constexpr WalkChoice kRoute26At2[] = {{7, 25}, {7, 25}, {8, 25}, {8, 25}};
// Leg 14 is drawn past spot 6 but ends at spot 5, so the walk is not yet done there. The row's
// list at spot 5 then brings him back to spot 6 by leg 26.
constexpr WalkChoice kRoute26At3[] = {{14, 50}, {13, 50}};
constexpr WalkChoice kRoute26At4[] = {{20, 100}};
constexpr WalkChoice kRoute26At5[] = {{26, 100}};
constexpr WalkChoice kRoute31At2[] = {{7, 50}, {7, 50}};
constexpr WalkChoice kRoute31At3[] = {{12, 12}, {12, 13}, {11, 25}, {13, 25}, {15, 25}};
constexpr WalkChoice kRoute31At4[] = {{19, 100}};
constexpr WalkChoice kRoute31At5[] = {{23, 50}, {23, 50}};
constexpr WalkChoice kRoute31At6[] = {{32, 25}, {29, 75}};
constexpr WalkChoice kRoute32At1[] = {{4, 50}, {4, 50}};
constexpr WalkChoice kRoute32At3[] = {{13, 25}, {15, 25}, {12, 25}, {12, 25}};
constexpr WalkChoice kRoute32At4[] = {{19, 100}};
constexpr WalkChoice kRoute32At5[] = {{23, 50}, {23, 50}};
constexpr WalkChoice kRoute32At6[] = {{32, 100}};
constexpr WalkChoice kRoute34At1[] = {{1, 50}, {1, 50}};
constexpr WalkChoice kRoute34At2[] = {{7, 50}, {7, 50}};
constexpr WalkChoice kRoute34At3[] = {{12, 25}, {12, 25}, {13, 50}};
constexpr WalkChoice kRoute34At5[] = {{26, 50}, {25, 25}, {25, 25}};
constexpr WalkChoice kRoute34At6[] = {{31, 100}};
constexpr WalkChoice kRoute35At1[] = {{1, 100}};
constexpr WalkChoice kRoute35At2[] = {{7, 50}, {7, 50}};
constexpr WalkChoice kRoute35At3[] = {{11, 17}, {12, 16}, {12, 17}, {13, 50}};
constexpr WalkChoice kRoute35At4[] = {{19, 50}, {20, 50}};
constexpr WalkChoice kRoute35At6[] = {{32, 100}};
constexpr WalkChoice kRoute36At1[] = {{1, 25}, {1, 25}, {2, 50}};
constexpr WalkChoice kRoute36At2[] = {{7, 50}, {7, 50}};
// Draws of 0 to 13 give leg 11, 14 to 25 leg 12, 26 to 75 leg 15, which ends at the destination,
// and 76 to 99 leg 13. After the other three he goes on from spot 1, 2 or 4 with this row's lists
// for those spots.
constexpr WalkChoice kRoute36At3[] = {{11, 13}, {12, 6}, {12, 6}, {15, 50}, {13, 25}};
constexpr WalkChoice kRoute36At4[] = {{20, 100}};
constexpr WalkChoice kRoute36At5[] = {{26, 100}};
constexpr WalkChoice kRoute41At2[] = {{7, 50}, {7, 50}};
constexpr WalkChoice kRoute41At3[] = {{12, 33}, {12, 33}, {15, 34}};
constexpr WalkChoice kRoute41At4[] = {{18, 20}, {20, 40}, {19, 40}};
constexpr WalkChoice kRoute41At5[] = {{23, 50}, {23, 50}};
constexpr WalkChoice kRoute41At6[] = {{29, 100}};
constexpr WalkChoice kRoute42At1[] = {{4, 50}, {4, 50}};
constexpr WalkChoice kRoute42At3[] = {{12, 50}, {12, 50}};
constexpr WalkChoice kRoute42At4[] = {{19, 33}, {20, 33}, {18, 34}};
constexpr WalkChoice kRoute42At5[] = {{23, 50}, {23, 50}};
constexpr WalkChoice kRoute42At6[] = {{29, 100}};
constexpr WalkChoice kRoute43At1[] = {{4, 50}, {4, 50}};
constexpr WalkChoice kRoute43At2[] = {{8, 50}, {8, 50}};
constexpr WalkChoice kRoute43At4[] = {{20, 25}, {19, 25}, {18, 50}};
constexpr WalkChoice kRoute43At5[] = {{23, 50}, {23, 50}};
constexpr WalkChoice kRoute43At6[] = {{32, 100}};
constexpr WalkChoice kRoute45At1[] = {{1, 50}, {1, 50}};
constexpr WalkChoice kRoute45At2[] = {{7, 50}, {7, 50}};
constexpr WalkChoice kRoute45At3[] = {{12, 50}, {12, 50}};
constexpr WalkChoice kRoute45At4[] = {{18, 25}, {19, 50}, {20, 25}};
constexpr WalkChoice kRoute45At6[] = {{32, 100}};
constexpr WalkChoice kRoute46At1[] = {{2, 100}};
constexpr WalkChoice kRoute46At2[] = {{7, 50}, {7, 50}};
constexpr WalkChoice kRoute46At3[] = {{12, 50}, {12, 50}};
constexpr WalkChoice kRoute46At4[] = {{18, 25}, {20, 50}, {19, 25}};
constexpr WalkChoice kRoute46At5[] = {{23, 50}, {26, 50}};
constexpr WalkChoice kRoute51At2[] = {{7, 50}, {7, 50}};
constexpr WalkChoice kRoute51At3[] = {{12, 17}, {12, 16}, {11, 34}, {15, 33}};
constexpr WalkChoice kRoute51At4[] = {{18, 100}};
// Draws of 0 to 50 take leg 25 to spot 4 and the longer way by spot 3, while 51 to 99 take leg 23
// straight to spot 1.
constexpr WalkChoice kRoute51At5[] = {{25, 25}, {25, 25}, {23, 25}, {23, 25}};
constexpr WalkChoice kRoute51At6[] = {{29, 100}};
constexpr WalkChoice kRoute52At1[] = {{4, 50}, {4, 50}};
constexpr WalkChoice kRoute52At3[] = {{12, 50}, {12, 50}};
constexpr WalkChoice kRoute52At4[] = {{18, 100}};
constexpr WalkChoice kRoute52At5[] = {{23, 25}, {23, 25}, {25, 15}, {25, 10}, {26, 25}};
constexpr WalkChoice kRoute52At6[] = {{30, 100}};
constexpr WalkChoice kRoute53At1[] = {{3, 34}, {4, 33}, {4, 33}};
constexpr WalkChoice kRoute53At2[] = {{8, 50}, {8, 50}};
constexpr WalkChoice kRoute53At4[] = {{18, 100}};
constexpr WalkChoice kRoute53At5[] = {{23, 50}, {25, 15}, {25, 10}, {26, 25}};
constexpr WalkChoice kRoute53At6[] = {{31, 100}};
constexpr WalkChoice kRoute54At1[] = {{4, 50}, {4, 50}};
constexpr WalkChoice kRoute54At2[] = {{8, 50}, {8, 50}};
constexpr WalkChoice kRoute54At3[] = {{13, 100}};
constexpr WalkChoice kRoute54At5[] = {{23, 13}, {23, 12}, {25, 25}, {25, 25}, {26, 25}};
constexpr WalkChoice kRoute54At6[] = {{31, 100}};
constexpr WalkChoice kRoute56At1[] = {{2, 100}};
constexpr WalkChoice kRoute56At3[] = {{15, 100}};
// Leg 19 leads back to spot 5, where this walk began, so he may go round by spots 5 and 4 more
// than once before he reaches spot 6. The walk still ends, because the list at spot 5 can send him
// to spot 6 directly by leg 26.
constexpr WalkChoice kRoute56At4[] = {{19, 50}, {18, 50}};
constexpr WalkChoice kRoute56At5[] = {{23, 13}, {23, 12}, {26, 50}, {25, 15}, {25, 10}};
constexpr WalkChoice kRoute61At2[] = {{7, 50}, {7, 50}};
constexpr WalkChoice kRoute61At3[] = {{12, 17}, {12, 17}, {11, 33}, {13, 33}};
constexpr WalkChoice kRoute61At4[] = {{19, 100}};
constexpr WalkChoice kRoute61At5[] = {{23, 50}, {23, 50}};
constexpr WalkChoice kRoute61At6[] = {{30, 25}, {32, 25}, {29, 50}};
constexpr WalkChoice kRoute62At1[] = {{4, 50}, {4, 50}};
constexpr WalkChoice kRoute62At3[] = {{12, 50}, {12, 50}};
constexpr WalkChoice kRoute62At4[] = {{18, 100}};
constexpr WalkChoice kRoute62At5[] = {{23, 50}, {23, 50}};
constexpr WalkChoice kRoute62At6[] = {{32, 25}, {29, 25}, {30, 25}, {31, 25}};
constexpr WalkChoice kRoute63At1[] = {{3, 50}, {4, 25}, {4, 25}};
constexpr WalkChoice kRoute63At2[] = {{8, 50}, {8, 50}};
constexpr WalkChoice kRoute63At4[] = {{18, 100}};
constexpr WalkChoice kRoute63At5[] = {{23, 50}, {23, 50}};
// Draws of 0 to 12 give leg 32, 13 to 25 leg 29, 26 to 75 leg 30, which ends at spot 3, and 76 to
// 99 leg 31.
constexpr WalkChoice kRoute63At6[] = {{32, 12}, {29, 13}, {30, 50}, {31, 25}};
constexpr WalkChoice kRoute64At1[] = {{4, 25}, {4, 25}, {1, 50}};
constexpr WalkChoice kRoute64At2[] = {{8, 50}, {8, 50}};
constexpr WalkChoice kRoute64At3[] = {{13, 100}};
constexpr WalkChoice kRoute64At5[] = {{25, 100}};
constexpr WalkChoice kRoute64At6[] = {{29, 25}, {31, 50}, {32, 25}};
constexpr WalkChoice kRoute65At1[] = {{1, 50}, {1, 50}};
constexpr WalkChoice kRoute65At3[] = {{13, 100}};
constexpr WalkChoice kRoute65At4[] = {{19, 100}};
// These four legs end at spots 1, 5, 4 and 3, and no other leg of this row ends at spot 2. That is
// why the row can leave its list for spot 2 empty as well as the one for its destination.
constexpr WalkChoice kRoute65At6[] = {{29, 25}, {32, 50}, {31, 13}, {30, 12}};

// Starting spot, destination, and the choices at spots 1 to 6.
constexpr WalkRoute kRoutes[] = {
    {1, 2, {kRoute12At1, {}, kRoute12At3, kRoute12At4, kRoute12At5, kRoute12At6}},
    {1, 3, {kRoute13At1, kRoute13At2, {}, kRoute13At4, kRoute13At5, kRoute13At6}},
    {1, 4, {kRoute14At1, kRoute14At2, kRoute14At3, {}, kRoute14At5, kRoute14At6}},
    {1, 5, {kRoute15At1, kRoute15At2, kRoute15At3, kRoute15At4, {}, kRoute15At6}},
    {1, 6, {kRoute16At1, kRoute16At2, kRoute16At3, kRoute16At4, kRoute16At5, {}}},
    {2, 1, {{}, kRoute21At2, kRoute21At3, kRoute21At4, kRoute21At5, kRoute21At6}},
    {2, 3, {kRoute23At1, kRoute23At2, {}, kRoute23At4, kRoute23At5, kRoute23At6}},
    {2, 4, {kRoute24At1, kRoute24At2, kRoute24At3, {}, kRoute24At5, kRoute24At6}},
    {2, 5, {kRoute25At1, kRoute25At2, kRoute25At3, kRoute25At4, {}, kRoute25At6}},
    {2, 6, {kRoute26At1, kRoute26At2, kRoute26At3, kRoute26At4, kRoute26At5, {}}},
    {3, 1, {{}, kRoute31At2, kRoute31At3, kRoute31At4, kRoute31At5, kRoute31At6}},
    {3, 2, {kRoute32At1, {}, kRoute32At3, kRoute32At4, kRoute32At5, kRoute32At6}},
    {3, 4, {kRoute34At1, kRoute34At2, kRoute34At3, {}, kRoute34At5, kRoute34At6}},
    {3, 5, {kRoute35At1, kRoute35At2, kRoute35At3, kRoute35At4, {}, kRoute35At6}},
    {3, 6, {kRoute36At1, kRoute36At2, kRoute36At3, kRoute36At4, kRoute36At5, {}}},
    {4, 1, {{}, kRoute41At2, kRoute41At3, kRoute41At4, kRoute41At5, kRoute41At6}},
    {4, 2, {kRoute42At1, {}, kRoute42At3, kRoute42At4, kRoute42At5, kRoute42At6}},
    {4, 3, {kRoute43At1, kRoute43At2, {}, kRoute43At4, kRoute43At5, kRoute43At6}},
    {4, 5, {kRoute45At1, kRoute45At2, kRoute45At3, kRoute45At4, {}, kRoute45At6}},
    {4, 6, {kRoute46At1, kRoute46At2, kRoute46At3, kRoute46At4, kRoute46At5, {}}},
    {5, 1, {{}, kRoute51At2, kRoute51At3, kRoute51At4, kRoute51At5, kRoute51At6}},
    {5, 2, {kRoute52At1, {}, kRoute52At3, kRoute52At4, kRoute52At5, kRoute52At6}},
    {5, 3, {kRoute53At1, kRoute53At2, {}, kRoute53At4, kRoute53At5, kRoute53At6}},
    {5, 4, {kRoute54At1, kRoute54At2, kRoute54At3, {}, kRoute54At5, kRoute54At6}},
    {5, 6, {kRoute56At1, {}, kRoute56At3, kRoute56At4, kRoute56At5, {}}},
    {6, 1, {{}, kRoute61At2, kRoute61At3, kRoute61At4, kRoute61At5, kRoute61At6}},
    {6, 2, {kRoute62At1, {}, kRoute62At3, kRoute62At4, kRoute62At5, kRoute62At6}},
    {6, 3, {kRoute63At1, kRoute63At2, {}, kRoute63At4, kRoute63At5, kRoute63At6}},
    {6, 4, {kRoute64At1, kRoute64At2, kRoute64At3, {}, kRoute64At5, kRoute64At6}},
    {6, 5, {kRoute65At1, {}, kRoute65At3, kRoute65At4, {}, kRoute65At6}},
};

// WalkOn finds the end of a leg by the end frame alone and never looks at the count, so the two
// could drift apart when a list is edited. This runs while compiling and compares them. A leg also
// needs at least one pose before the end frame, because WalkOn takes a pose before it tests for
// the end.
constexpr bool LegsMatchTheirCounts() {
    for (const WalkLeg& leg : kLegs) {
        for (int16_t index = 0; index < leg.frameCount; ++index) {
            // An end frame before the count is reached would cut the leg short. With leg 31 the
            // indices 0 to 4 have to be real poses.
            if (leg.frames[index].IsEnd()) return false;
        }
        // The end frame has to follow right after the last counted pose, at index 5 for leg 31. If
        // the list had no end frame at all, this would read past the array, which a constant
        // expression does not allow, so the build stops in that case too.
        if (!leg.frames[leg.frameCount].IsEnd()) return false;
    }
    return true;
}
static_assert(LegsMatchTheirCounts(), "a leg's frame list disagrees with its frame count");
// A leg added or removed has to be matched here. The count says nothing about the leg numbers,
// which have gaps and run up to 32.
static_assert(sizeof(kLegs) / sizeof(kLegs[0]) == 22);
// One row for each ordered pair of different spots, 6 * 5 = 30. Only the number of rows is
// checked, so a pair entered twice in place of another would pass, and WalkFindRoute would return
// the first of the two.
static_assert(sizeof(kRoutes) / sizeof(kRoutes[0]) == kWalkSpotCount * (kWalkSpotCount - 1));

// Brings a heading onto 0 to 7 so that it can index the eight frames of a spot.
int16_t HeadingIndex(int16_t heading) {
    // The remainder keeps the sign of the heading in C++, so one remainder is not enough: -1 gives
    // -1, then 7 after the count is added, and the second remainder leaves it at 7. For 9 the
    // steps are 1, 9 and 1.
    return static_cast<int16_t>(((heading % kWalkHeadingCount) + kWalkHeadingCount) %
                                kWalkHeadingCount);
}

}  // namespace

// Index 0 is spot 1, so a caller has to subtract one from the spot. The table is constant and
// lasts as long as the program, so the view and pointers into it stay valid.
std::span<const WalkSpotFrames> WalkSpotTable() {
    return kSpots;
}

// The position in this table is not the leg number: index 4 holds leg 7. WalkFindLeg looks up a
// leg by its number.
std::span<const WalkLeg> WalkLegTable() {
    return kLegs;
}

std::span<const WalkRoute> WalkRouteTable() {
    return kRoutes;
}

// The result points into the constant table and is never to be freed, so Walk.drawFrame can keep
// it between frames. For spot 1 and heading 4 it is sprite 15 at 299, 241. The heading may be any
// value, so kWalkNoHeading is not refused here but gives the frame of heading 7.
const WalkFrame* WalkStandingFrame(int16_t spot, int16_t heading) {
    // Spots are counted from 1, so 0 would read before the table. The null that comes back instead
    // makes DrawIslander draw nothing.
    if (spot < 1 || spot > kWalkSpotCount) return nullptr;
    return &kSpots[spot - 1].standing[HeadingIndex(heading)];
}

// The pose while he turns at a spot on the way. At the target spot Turn uses the standing frames
// instead. For spot 1 and heading 4 this is sprite 12 at 297, 241, where the standing frame is
// sprite 15.
const WalkFrame* WalkTurningFrame(int16_t spot, int16_t heading) {
    if (spot < 1 || spot > kWalkSpotCount) return nullptr;
    return &kSpots[spot - 1].turning[HeadingIndex(heading)];
}

// Searches by number because the numbers have gaps, so they cannot serve as an index. A number
// that is not in the table, such as 5, gives null, which WalkChooseLeg passes on as no leg.
const WalkLeg* WalkFindLeg(int16_t number) {
    for (const WalkLeg& leg : kLegs) {
        if (leg.number == number) return &leg;
    }
    return nullptr;
}

// There is no row from a spot to itself, so equal spots give null, as does a spot outside 1 to 6.
// ChooseLeg then has no route and still lets the step go on, so he can turn and be drawn where he
// stands.
const WalkRoute* WalkFindRoute(int16_t start, int16_t destination) {
    for (const WalkRoute& route : kRoutes) {
        if (route.start == start && route.destination == destination) return &route;
    }
    return nullptr;
}

// Gives the way round that takes fewer steps: 1 for rising headings, -1 for falling ones and 0
// when he already faces there. Both headings have to lie in 0 to 7, because the difference is not
// taken round the circle: 8 and 0 are the same heading but would give 1 instead of 0.
int16_t WalkTurnDirection(int16_t heading, int16_t startHeading) {
    const int difference = heading - startHeading;
    if (difference == 0) return 0;
    // Exactly opposite headings are four steps apart either way, so chance decides. That happens
    // only on the first step: from 0 toward 4 he comes to 1 or 7, the differences are then -3 or
    // 3, and the next calls keep the direction he took.
    if (difference == 4 || difference == -4) return (RandomWord() & 1) != 0 ? -1 : 1;
    // A difference of 1 to 3 is a short way down. Below -4 the short way down crosses 0: from 1
    // toward 6 the difference is -5, and he turns by 0 and 7 to 6 in three steps instead of five.
    if ((difference > 0 && difference < 4) || difference < -4) return -1;
    return 1;
}

// One call is one step of the turn, and Turn calls it once each walking step until the headings
// agree. The wrap takes 7 + 1 to 0 and 0 - 1 to 7. A heading that is already reached comes back
// unchanged.
int16_t WalkTurnStep(int16_t heading, int16_t startHeading) {
    return HeadingIndex(static_cast<int16_t>(heading + WalkTurnDirection(heading, startHeading)));
}

// Takes each percentage off r in turn and stops at the entry that brings it to 0 or below. With
// shares 13, 12, 50, 15 and 10 and r = 60 the rest is 47, 35 and then -15, so the answer is index
// 2. The order of the entries decides which draws belong to which leg.
int16_t WalkChoiceFor(std::span<const WalkChoice> choices, int16_t r) {
    int left = r;
    for (size_t index = 0; index < choices.size(); ++index) {
        left -= choices[index].percent;
        // Zero counts as reached, so a draw equal to the running total still belongs to this
        // entry: with 13 and 12 first, r = 25 leaves 12 and then 0, which is index 1.
        if (left <= 0) return static_cast<int16_t>(index);
    }
    // An empty list ends here, and so does a draw larger than the sum of the list. For draws up to
    // 99 the percentages therefore have to add up to at least 99.
    return -1;
}

// Picks one leg by chance from the row's list for this spot. It changes nothing in Walk; ChooseLeg
// stores the result and calls again at the next spot. Null means that no leg can be had, and the
// walking step then draws nothing in that frame.
const WalkLeg* WalkChooseLeg(const WalkRoute& route, int16_t spot) {
    if (spot == route.destination) return nullptr;
    std::span<const WalkChoice> choices = route.ChoicesAt(spot);
    // The rows from 5 to 6 and from 6 to 5 have no list for spot 2. The choice is then borrowed
    // from the row that starts at this spot and has the same destination: for spot 2 on the way to
    // 6 that is the row from 2 to 6, with legs 7 and 8. Walk.route stays as it was, so at spot 1
    // or 3 the first row's own lists apply again.
    if (choices.empty()) {
        const WalkRoute* fromHere = WalkFindRoute(spot, route.destination);
        if (fromHere == nullptr) return nullptr;
        choices = fromHere->ChoicesAt(spot);
    }
    if (choices.empty()) return nullptr;
    // One random word is used for each leg chosen, and the remainder stays below 100 to match the
    // percentages.
    const int16_t entry = WalkChoiceFor(choices, static_cast<int16_t>(RandomWord() % 100));
    // The test for -1 has to come before the list is indexed. A leg number that the leg table does
    // not hold also ends as null.
    return entry < 0 ? nullptr : WalkFindLeg(choices[entry].leg);
}
