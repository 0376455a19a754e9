// The code part of the text form: the pages of a frame script and the scenes of a scene script.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tools/script_tools/text_lines.h"

namespace script_tools {

// Appends the pages of frame-script code ("page N" lines and indented instructions). Returns the
// number of page ends in the code.
int DisassembleTtmCode(std::span<const uint8_t> code, std::string& out);

class TtmCodeAssembler {
  public:
    // A "page" line, an instruction or a "bytes" line of a code section.
    bool Line(const TextLine& line, std::string& error);
    bool Finish(std::string& error);
    const std::vector<uint8_t>& Code() const { return code_; }
    int PageEnds() const { return pageEnds_; }

  private:
    std::vector<uint8_t> code_;
    int pages_ = 0;
    int pageEnds_ = 0;
    bool open_ = false;
    bool unended_ = false;
};

// Appends the scenes of a scene-script program ("scene N" lines and indented instructions).
void DisassembleAdsProgram(std::span<const uint8_t> program, std::string& out);

class AdsProgramAssembler {
  public:
    bool Line(const TextLine& line, std::string& error);
    bool Finish(std::string& error);
    const std::vector<uint8_t>& Program() const { return program_; }

  private:
    std::vector<uint8_t> program_;
    bool open_ = false;
    bool unended_ = false;
};

}  // namespace script_tools
