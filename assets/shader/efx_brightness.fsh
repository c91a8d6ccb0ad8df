// The glow's first pass: the picture's shape filled with the glow colour.
//   glowcolor  rgb the colour, a the glow strength (0..1)
// Output premultiplied by alpha.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec4 glowcolor;

void main() {
    float alpha = texture2D(u_texture, v_texCoord).a * glowcolor.a * v_color.a;
    gl_FragColor = vec4(glowcolor.rgb * alpha, alpha);
}
