#pragma once
// The data a frame and its views show. Programs derive their own; the
// document template owns the one it made (DocumentTemplate.h).

namespace plat::ui {

class Document {
public:
    virtual ~Document() = default;
};

}  // namespace plat::ui
