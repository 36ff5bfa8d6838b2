#pragma once
// A picture element ("pic_..."): one bitmap child showing a picture of the
// library by name, or a picture loaded from an address when `defPic` is a
// http(s) address.
//
//   pic_bg:{ width:'200', defPic:'BmpBgHoney', color:'#FF9715' }
//
// Properties: defPic (write), color (write, "#RRGGBB", "0xRRGGBB" or
// decimal), width and height (the bitmap's; a written size is kept for later
// pictures), scale (write, both scales), bmp (read, the bitmap).
#include <optional>

#include "privacy/elements/PubEf.h"
#include "runtime/display/Bitmap.h"

namespace ovrilla {

class PubPicture : public PubEf {
 public:
  PubPicture();
  ~PubPicture() override;

  std::shared_ptr<rt::Bitmap> bmp;

  void setPicture(const std::string& name);
  void setPictureWidth(double w);
  void setPictureHeight(double h);

  std::optional<rt::Value> readProperty(const std::string& name) override;
  bool writeProperty(const std::string& name, const rt::Value& v) override;
  void dispose() override;

 private:
  void showImage(rt::ImagePtr img);
  void applySize();
  void closeLoad();

  std::optional<double> width_, height_;
  uint64_t load_ = 0;
};

}  // namespace ovrilla
