// Hue pen stamps: the texel's colour turned about the grey axis by u_hue (a rotation of RGB space
// already scaled by the sprite's opacity), its alpha scaled by u_alpha. Texels are premultiplied,
// and so is the result: the colour is kept within the alpha.
precision mediump float;

varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;

uniform sampler2D u_texture;
uniform mat3 u_hue;
uniform float u_alpha;

void main() {
    vec4 texel = texture2D(u_texture, v_texCoord);
    float alpha = texel.a * u_alpha;
    gl_FragColor = vec4(clamp(u_hue * texel.rgb, 0.0, alpha), alpha);
}
