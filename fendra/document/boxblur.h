#pragma once

class QImage;

namespace boxblur {

// One box-blur pass of radius k over the rows (horizontal) or the columns of an image in
// Format_ARGB32_Premultiplied; the four channels are blurred independently with running
// sums, so the cost per pixel does not depend on k. Edges repeat the outermost pixel.
void blurPass(QImage& image, int k, bool horizontal);

} // namespace boxblur
