// The glow's second pass: a tent-weighted average of the texels within blurRadius (in texels),
// sampleNum samples on each side of the centre along both axes.
//   resolution  (1 / width, 1 / height) of the texture
// Input and output premultiplied by alpha.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec2 resolution;
uniform float blurRadius;
uniform float sampleNum;

void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    float spacing = blurRadius / max(sampleNum, 1.0);
    for (int i = -16; i <= 16; ++i) {
        if (abs(float(i)) > sampleNum) continue;
        for (int j = -16; j <= 16; ++j) {
            if (abs(float(j)) > sampleNum) continue;
            vec2 offset = vec2(float(i), float(j)) * spacing;
            float w = (blurRadius + spacing - abs(offset.x)) * (blurRadius + spacing - abs(offset.y));
            sum += texture2D(u_texture, v_texCoord + offset * resolution) * w;
            total += w;
        }
    }
    gl_FragColor = sum / total * v_color;
}
