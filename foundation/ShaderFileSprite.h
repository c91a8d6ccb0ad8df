#pragma once
// An effect sprite (QXSpriteShader) whose fragment program is an asset file: the file is read
// through FileUtils and linked once under the member's name, then kept for the run. The files
// follow the sprite program's inputs (v_color, v_texCoord, u_texture, premultiplied colours).
// Main thread only.
#include <string>

#include "toolkit/QXSpriteShader.h"

class ShaderFileSprite : public QXSpriteShader {
public:
    // The program cached under name, else built from the file's text and cached. Null (logged)
    // when the file is missing or does not compile.
    static engine::GLProgram* programFromFile(const char* name, const char* file);

    virtual const char* getShaderFile() const = 0;
    // The file's text ("" when it cannot be read).
    const char* getShaderFrag() const override;
    engine::GLProgram* getProgram() const override { return programFromFile(getShaderName(), getShaderFile()); }
};
