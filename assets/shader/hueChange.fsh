// The texture colour turned around the grey axis: u_hue is the hue matrix (already multiplied by
// the alpha), uploaded row by row without transposing, so the colour multiplies it from the left.
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform mat3 u_hue;
uniform float u_alpha;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(c.rgb * u_hue, c.a * u_alpha);
}
